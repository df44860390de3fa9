#pragma once

#include <QStringList>
#include <QWidget>

class LabeledField;
class QVBoxLayout;

// The messages of the answer rules in an orange box, one row per message with a warning icon,
// 10 below the content above. Without messages it is hidden and takes no space.
//
// Under a form it also tells what a refused save or start did wrong: reveal() shows the
// notice and the first field it names, once both are laid out.
class ValidationNotice : public QWidget
{
    Q_OBJECT
public:
    explicit ValidationNotice(const QStringList &messages, QWidget *parent = nullptr);

    QStringList messages() const { return m_messages; }
    // Remakes the rows only when the messages differ.
    void setMessages(const QStringList &messages);

    // After a refused save: once the new messages and marks are laid out, scrolls the page so
    // that the whole notice and the first invalid field are in view (the field, when both do
    // not fit) and gives that field the focus. Without a field only the notice is shown.
    void reveal(LabeledField *firstInvalid);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void showMessages();

    QStringList m_messages;
    QWidget *m_box = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
