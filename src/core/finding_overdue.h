#pragma once

struct Finding;

// Not closed, and due before today (isOverdue): how the finding lists and the reports flag a
// finding.
bool isFindingOverdue(const Finding &finding);
