#pragma once

#include <QStringList>
#include <QWidget>

// The messages of the answer rules in an orange box, one row per message with a warning icon,
// 10 below the content above. Without messages it is hidden and takes no space.
class ValidationNotice : public QWidget
{
    Q_OBJECT
public:
    explicit ValidationNotice(const QStringList &messages, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    bool m_empty;
};
