#pragma once

// The status of one topic of an inspection, in index order.
enum class TopicStatus { answered, issue, notAnswered, skipped };
