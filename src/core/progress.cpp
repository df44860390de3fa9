/*
 * Counts done topics against the total and scales the pair for display.
 */
#include "progress.h"

#include "inspection.h"

#include <cmath>

Progress Progress::of(const Inspection &inspection)
{
    return {inspection.totalAnswered(), inspection.tmpl.topicCount()};
}

Progress Progress::of(const Inspection &inspection, const SectionDef &section)
{
    return {inspection.answeredCountIn(section), int(section.topics.size())};
}

int Progress::perMille() const
{
    // 1000LL makes the product 64 bits wide before the division, which cuts off the fraction: 2 of
    // 3 gives 666, while percent() rounds to 67.
    return total > 0 ? int(1000LL * answered / total) : 0;
}

int Progress::percent() const
{
    return total > 0 ? int(std::lround(100.0 * answered / total)) : 0;
}
