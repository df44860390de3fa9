#pragma once

#include "ui/controls/picker_box.h"

#include <QDate>
#include <QFuture>

#include <functional>
#include <optional>

// A local date in the input look, chosen with the platform's date picker. Shows the value as
// "dd MMM yyyy", or the hint; the clear button reports none. A cancelled picker changes
// nothing.
class DateField : public PickerBox
{
    Q_OBJECT
public:
    using OnChange = std::function<void(std::optional<QDate>)>;

    // What the date picker is opened with.
    struct PickerBounds
    {
        QDate first;
        QDate last;
        QDate initial;
    };
    // Without bounds of its own a picker offers 1 January ten years back to 1 January ten years
    // ahead of today's year; it starts at the value, or today, kept inside the bounds.
    static PickerBounds pickerBounds(std::optional<QDate> value, std::optional<QDate> firstDate,
                                     std::optional<QDate> lastDate, QDate today);

    DateField(std::optional<QDate> value, OnChange onChange, const QString &hint = {},
              std::optional<QDate> firstDate = std::nullopt, std::optional<QDate> lastDate = std::nullopt,
              QWidget *parent = nullptr);

    std::optional<QDate> value() const { return m_value; }
    // Shows another value; nothing happens when it is equal.
    void setValue(std::optional<QDate> value);
    // The bounds the picker keeps to (none: ten years either side).
    void setBounds(std::optional<QDate> firstDate, std::optional<QDate> lastDate);

protected:
    void pick() override;
    void clear() override;

private:
    QFuture<void> pickDate();
    void report(std::optional<QDate> value);

    std::optional<QDate> m_value;
    OnChange m_onChange;
    std::optional<QDate> m_firstDate;
    std::optional<QDate> m_lastDate;
};
