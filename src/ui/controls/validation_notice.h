#pragma once

#include <QStringList>
#include <QWidget>

class QVBoxLayout;

// The messages of the answer rules in an orange box, one row per message with a warning icon,
// 10 below the content above. Without messages it is hidden and takes no space.
class ValidationNotice : public QWidget
{
    Q_OBJECT
public:
    explicit ValidationNotice(const QStringList &messages, QWidget *parent = nullptr);

    QStringList messages() const { return m_messages; }
    // Remakes the rows only when the messages differ.
    void setMessages(const QStringList &messages);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void showMessages();

    QStringList m_messages;
    QWidget *m_box = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
