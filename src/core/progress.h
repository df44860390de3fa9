#pragma once

struct Inspection;
struct SectionDef;

// How far the answering of an inspection, or of one of its sections, has come: the topics
// done (answered or with an issue) of all its topics. Header fields never count.
struct Progress
{
    int answered = 0;
    int total = 0;

    static Progress of(const Inspection &inspection);
    static Progress of(const Inspection &inspection, const SectionDef &section);

    // In parts per thousand, for a bar; 0 without topics.
    int perMille() const;
    // In whole percent, halves away from zero; 0 without topics.
    int percent() const;

    friend bool operator==(const Progress &, const Progress &) = default;
};
