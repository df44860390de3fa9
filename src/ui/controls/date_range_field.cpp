/*
 * Joins two date fields into one range kept as a single stored text. A pick on either side goes
 * through update, which pairs it with the other side's current date and reports the joined text.
 * The shown dates move only when setValue is called with a range.
 */
#include "ui/controls/date_range_field.h"

#include "core/dates.h"
#include "ui/controls/date_field.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>

DateRangeField::DateRangeField(const QString &value, OnChange onChange, QWidget *parent)
    : QWidget(parent)
    , m_onChange(std::move(onChange))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_from = new DateField(
        std::nullopt, [this](std::optional<QDate> date) { update(date, m_end); }, QStringLiteral("From"),
        std::nullopt, std::nullopt, this);
    auto *dash = new QLabel(QStringLiteral("-"), this);
    dash->setFont(appFont(15));
    dash->setStyleSheet(QStringLiteral("color: %1;").arg(palette::secondaryText.name()));
    m_to = new DateField(
        std::nullopt, [this](std::optional<QDate> date) { update(m_start, date); }, QStringLiteral("To"),
        std::nullopt, std::nullopt, this);
    row->addWidget(m_from, 1);
    row->addWidget(dash);
    row->addWidget(m_to, 1);
    // Comes last because setValue writes to both fields, which must exist by then.
    setValue(value);
}

void DateRangeField::setValue(const QString &value)
{
    const DateRange range = parseDateRange(value);
    m_start = dayOf(range.start);
    m_end = dayOf(range.end);
    if (m_start && m_end && *m_start > *m_end)
        std::swap(m_start, m_end);
    m_from->setValue(m_start);
    // For 10 to 20 May, From offers nothing after the 20th and To nothing before the 10th; an
    // empty side leaves the other unbounded.
    m_from->setBounds(std::nullopt, m_end);
    m_to->setValue(m_end);
    m_to->setBounds(m_start, std::nullopt);
}

void DateRangeField::update(std::optional<QDate> start, std::optional<QDate> end)
{
    // Two dates are put in order before they are stored; with one side empty there is nothing to
    // compare.
    if (start && end && *start > *end)
        std::swap(start, end);
    const OnChange onChange = m_onChange; // the owner may rebuild and delete this field
    if (onChange)
        onChange(storeDateRange(atMidnight(start), atMidnight(end)));
}
