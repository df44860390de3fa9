#pragma once

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class DateField;

// A range of two local dates, "From" and "To", over its stored text ("start|end", either side
// empty). A reversed stored range is shown in order; each side's picker is bounded by the
// other side. A change reports the new stored text, start first.
class DateRangeField : public QWidget
{
    Q_OBJECT
public:
    using OnChange = std::function<void(const QString &)>;

    DateRangeField(const QString &value, OnChange onChange, QWidget *parent = nullptr);

    // Shows another stored range; nothing happens when it shows the same dates.
    void setValue(const QString &value);

private:
    void update(std::optional<QDate> start, std::optional<QDate> end);

    DateField *m_from;
    DateField *m_to;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    OnChange m_onChange;
};
