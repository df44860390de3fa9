#pragma once

#include "core/date_time.h"
#include "ui/controls/picker_box.h"

#include <QFuture>

#include <functional>
#include <optional>

// A local date and time in the input look: a tap asks for the day, then for the hour and
// minute (a cancelled time picker gives 00:00; a cancelled date picker changes nothing). Shows
// the value as "dd MMM yyyy HH:mm", or the hint; the clear button reports none.
class DateTimeField : public PickerBox
{
    Q_OBJECT
public:
    using OnChange = std::function<void(std::optional<DateTime>)>;

    DateTimeField(std::optional<DateTime> value, OnChange onChange, const QString &hint = {},
                  QWidget *parent = nullptr);

    std::optional<DateTime> value() const { return m_value; }
    // Shows another value; nothing happens when it is equal.
    void setValue(std::optional<DateTime> value);

protected:
    void pick() override;
    void clear() override;

private:
    QFuture<void> pickDateAndTime();
    void report(std::optional<DateTime> value);

    std::optional<DateTime> m_value;
    OnChange m_onChange;
};
