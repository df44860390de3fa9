#pragma once

#include <QColor>
#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
template<class T> class QPromise;

// A modal dialog of the application's look: a title, the content, and a row of buttons at
// the end. It is shown window-modal without a nested event loop and yields its answer through
// a future: the value given to finishWith, or an empty QVariant when it is dismissed (Escape,
// the window's close button). It deletes itself when closed.
class ModalDialog : public QDialog
{
    Q_OBJECT
public:
    // An empty title gives a dialog without a heading.
    ModalDialog(QWidget *parent, const QString &title);
    ~ModalDialog() override;

    QVBoxLayout *content() const { return m_content; }
    // A button of the bottom row, in the order added. The style is a role of the theme
    // (role::text, role::danger, role::filled).
    QPushButton *addButton(const QString &text, const char *style);
    // Closes the dialog with the answer.
    void finishWith(const QVariant &value);

    // Shows the dialog; the future yields the answer. Call once.
    QFuture<QVariant> ask();

    // The dialog shown now over the given window, or nullptr (tests drive it).
    static ModalDialog *current();

protected:
    void done(int code) override;

private:
    QVBoxLayout *m_content;
    QWidget *m_buttons;
    std::shared_ptr<QPromise<QVariant>> m_answer;
    QVariant m_value;
    // Where the keyboard was when the dialog opened; it goes back there when it closes.
    QPointer<QWidget> m_returnFocus;
};

// What a yes-or-no question looks like.
struct Confirmation
{
    QString title;
    QString message;
    QString cancelText = QStringLiteral("Cancel");
    QString confirmText;
    bool destructive = false; // the confirm button in required red
};

// Yields true on the confirm button, false on "Cancel", none when dismissed.
QFuture<std::optional<bool>> askConfirmation(QWidget *parent, const Confirmation &question);

// What a one-line text question looks like.
struct TextQuestion
{
    QString title;
    QString label; // the field's label
    QString initialText;
    QString acceptText;
    bool hidden = false; // each typed character shown as a bullet
    bool digitsKeyboard = false; // a hint for on-screen keyboards; any text is accepted
    int maxLength = 0; // the most characters the field takes (typed or pasted); 0: no limit
};

// Yields the field's text as typed on the accept button or the Enter key, none on "Cancel"
// or when dismissed. The field starts with the initial text, selected, and has the focus.
QFuture<std::optional<QString>> askText(QWidget *parent, const TextQuestion &question);

// The field of a text question (tests type into it).
QLineEdit *textQuestionField(ModalDialog *dialog);
