/*
 * Asks questions in window-modal dialogs and delivers the answers through futures. A button
 * handler calls finishWith, which stores the value and closes through accept and done; done gives
 * the focus back and then completes the promise. The destructor completes it for a dialog that is
 * destroyed without being closed. askConfirmation and askText build their dialogs on this and turn
 * the QVariant into an optional, with an invalid one meaning no answer.
 */
#include "ui/kit/modal_dialog.h"

#include "ui/kit/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialogs open now, the newest last.
QList<QPointer<ModalDialog>> &openDialogs()
{
    // The entries are guarded pointers that turn null when a dialog is destroyed, so check them
    // before use.
    static QList<QPointer<ModalDialog>> dialogs;
    return dialogs;
}

const char *textFieldName = "textQuestionField";

} // namespace

ModalDialog::ModalDialog(QWidget *parent, const QString &title)
    : QDialog(parent)
    , m_content(new QVBoxLayout)
    , m_buttons(new QWidget(this))
    , m_answer(std::make_shared<QPromise<QVariant>>())
{
    // The dialog deletes itself, so it must be made with new and not be touched once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(360);
    setMaximumWidth(560);
    m_answer->start();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 16, 12);
    layout->setSpacing(16);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setTextFormat(Qt::PlainText); // titles and messages quote user data
    heading->setFont(appFont(20, 600));
    heading->setWordWrap(true);
    heading->setVisible(!title.isEmpty()); // a dialog without a title has no heading
    layout->addWidget(heading);
    m_content->setContentsMargins(0, 0, 8, 0);
    m_content->setSpacing(8);
    layout->addLayout(m_content);
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(4);
    // The stretch comes first, which pushes the buttons added later to the end of the row.
    row->addStretch(1);
    layout->addWidget(m_buttons);
}

ModalDialog::~ModalDialog()
{
    openDialogs().removeAll(QPointer<ModalDialog>(this));
    // Still open when the parent is destroyed with the dialog showing, for example. The value is
    // then empty, so whoever waits is told that there was no answer.
    if (!m_answer->future().isFinished()) {
        m_answer->addResult(m_value);
        m_answer->finish();
    }
}

QPushButton *ModalDialog::addButton(const QString &text, const char *style)
{
    auto *button = new QPushButton(text, m_buttons);
    setRole(button, style);
    // Push buttons in a QDialog are auto-default, so Enter in a text field could press one, even
    // Cancel. With this off, Enter only does what the field's own signal is connected to.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    m_buttons->layout()->addWidget(button);
    return button;
}

void ModalDialog::finishWith(const QVariant &value)
{
    // Stored before accept(), which runs done and sends the value from there.
    m_value = value;
    accept();
}

QFuture<QVariant> ModalDialog::ask()
{
    openDialogs().append(this);
    // Noted before open() moves the focus into the dialog.
    m_returnFocus = QApplication::focusWidget();
    open();
    return m_answer->future();
}

ModalDialog *ModalDialog::current()
{
    QList<QPointer<ModalDialog>> &dialogs = openDialogs();
    for (auto it = dialogs.crbegin(); it != dialogs.crend(); ++it) {
        if (*it && (*it)->isVisible())
            return *it;
    }
    return nullptr;
}

void ModalDialog::done(int code)
{
    // Closing in any other way than finishWith (Escape, close button) dismisses: no answer.
    if (code != QDialog::Accepted)
        m_value = QVariant();
    // Hides the dialog; its deletion waits for the event loop, so the members can still be used
    // below.
    QDialog::done(code);
    openDialogs().removeAll(QPointer<ModalDialog>(this));
    // Skipped when that widget has since been destroyed or hidden.
    if (m_returnFocus && m_returnFocus->isVisible()) {
        m_returnFocus->activateWindow();
        m_returnFocus->setFocus(Qt::PopupFocusReason);
    }
    // Kept last because finishing the promise can run the waiting code right here. If that code
    // opens another dialog, the focus is already back and this dialog is off the list.
    if (!m_answer->future().isFinished()) {
        m_answer->addResult(m_value);
        m_answer->finish();
    }
}

QFuture<std::optional<bool>> askConfirmation(QWidget *parent, const Confirmation &question)
{
    auto *dialog = new ModalDialog(parent, question.title);
    auto *message = new QLabel(question.message, dialog);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setFont(appFont(14.5));
    setRole(message, role::secondary);
    dialog->content()->addWidget(message);
    QPushButton *cancel = dialog->addButton(question.cancelText, role::text);
    QPushButton *confirm
        = dialog->addButton(question.confirmText, question.destructive ? role::danger : role::text);
    // Cancel sends a valid false, which the conversion below keeps apart from a dismissal.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(false); });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(true); });
    return dialog->ask().then([](const QVariant &answer) {
        return answer.isValid() ? std::optional<bool>(answer.toBool()) : std::nullopt;
    });
}

QFuture<std::optional<QString>> askText(QWidget *parent, const TextQuestion &question)
{
    auto *dialog = new ModalDialog(parent, question.title);
    auto *field = new QLineEdit(question.initialText, dialog);
    field->setObjectName(QString::fromLatin1(textFieldName));
    field->setPlaceholderText(question.label);
    field->setAccessibleName(question.label);
    field->setMinimumWidth(300);
    // Zero leaves QLineEdit's own default limit of 32767 characters in place; a smaller limit also
    // cuts an initial text that is too long.
    if (question.maxLength > 0)
        field->setMaxLength(question.maxLength);
    if (question.hidden)
        field->setEchoMode(QLineEdit::Password);
    if (question.digitsKeyboard)
        field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    auto *label = new QLabel(question.label, dialog);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(12.5, 600));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::labelText.name()));
    label->setBuddy(field);
    dialog->content()->addWidget(label);
    dialog->content()->addWidget(field);
    QPushButton *cancel = dialog->addButton(QStringLiteral("Cancel"), role::text);
    QPushButton *accept = dialog->addButton(question.acceptText, role::text);
    // An invalid value, the same as a dismissal. An empty field that is accepted gives a valid,
    // empty string instead.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(QVariant()); });
    const auto submit = [dialog, field] { dialog->finishWith(field->text()); };
    QObject::connect(accept, &QPushButton::clicked, dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
    field->selectAll();
    // The dialog is not shown yet, so this only picks the field that gets the focus once it is;
    // ask can still note where the keyboard was.
    field->setFocus();
    return dialog->ask().then([](const QVariant &answer) {
        return answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt;
    });
}

QLineEdit *textQuestionField(ModalDialog *dialog)
{
    // Also nullptr for a dialog that has no such field, such as a confirmation.
    return dialog == nullptr ? nullptr : dialog->findChild<QLineEdit *>(QString::fromLatin1(textFieldName));
}
