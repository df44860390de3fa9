#include "ui/controls/date_range_field.h"

#include "core/dates.h"
#include "ui/controls/date_field.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

std::optional<QDate> localDate(const std::optional<DateTime> &value)
{
    return value && value->isValid() ? std::optional<QDate>(value->date()) : std::nullopt;
}

std::optional<DateTime> atMidnight(std::optional<QDate> date)
{
    return date ? std::optional<DateTime>(DateTime::local(*date)) : std::nullopt;
}

} // namespace

DateRangeField::DateRangeField(const QString &value, OnChange onChange, QWidget *parent)
    : QWidget(parent)
    , m_onChange(std::move(onChange))
{
    const DateRange range = parseDateRange(value);
    m_start = localDate(range.start);
    m_end = localDate(range.end);
    if (m_start && m_end && *m_start > *m_end)
        std::swap(m_start, m_end);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *from = new DateField(
        m_start, [this](std::optional<QDate> date) { update(date, m_end); }, QStringLiteral("From"),
        std::nullopt, m_end, this);
    auto *dash = new QLabel(QStringLiteral("-"), this);
    dash->setFont(appFont(15));
    dash->setStyleSheet(QStringLiteral("color: %1;").arg(palette::secondaryText.name()));
    auto *to = new DateField(
        m_end, [this](std::optional<QDate> date) { update(m_start, date); }, QStringLiteral("To"), m_start,
        std::nullopt, this);
    row->addWidget(from, 1);
    row->addWidget(dash);
    row->addWidget(to, 1);
}

void DateRangeField::update(std::optional<QDate> start, std::optional<QDate> end)
{
    if (start && end && *start > *end)
        std::swap(start, end);
    const OnChange onChange = m_onChange; // the owner may rebuild and delete this field
    if (onChange)
        onChange(storeDateRange(atMidnight(start), atMidnight(end)));
}
