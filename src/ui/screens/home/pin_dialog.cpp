/*
 * Asks for the admin PIN in a modal dialog and delivers the answer as a boolean future. Enter and
 * the "Open" button both lead to submit, which disables the button and passes the typed text to
 * check. That coroutine awaits the verdict of AdminSettings, then either finishes the dialog with
 * true or enables the button for another try.
 */
#include "ui/screens/home/pin_dialog.h"

#include "state/admin_settings.h"
#include "state/future_coroutine.h"
#include "ui/kit/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QFuture<bool> PinDialog::askPin(QWidget *parent, AdminSettings &admin)
{
    auto *dialog = new PinDialog(parent, admin);
    // toBool also gives false for an invalid QVariant, so an answer without a value counts as a
    // refusal.
    return dialog->ask().then([](const QVariant &answer) { return answer.toBool(); });
}

PinDialog::PinDialog(QWidget *parent, AdminSettings &admin)
    : ModalDialog(parent, QStringLiteral("Admin PIN"))
    , m_admin(admin)
    , m_field(new QLineEdit(this))
    , m_error(new QLabel(QStringLiteral("Wrong PIN"), this))
{
    auto *caption = new QLabel(QStringLiteral("Enter PIN"), this);
    caption->setFont(appFont(12.5, 600));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(palette::labelText.name()));
    m_field->setObjectName(QStringLiteral("pinField"));
    m_field->setAccessibleName(QStringLiteral("Enter PIN"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    caption->setBuddy(m_field);
    m_error->setObjectName(QStringLiteral("pinError"));
    m_error->setFont(appFont(12));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(palette::requiredRed.name()));
    m_error->hide();
    content()->addWidget(caption);
    content()->addWidget(m_field);
    content()->addWidget(m_error);
    QPushButton *cancel = addButton(QStringLiteral("Cancel"), role::text);
    m_open = addButton(QStringLiteral("Open"), role::text);
    connect(cancel, &QPushButton::clicked, this, [this] { finishWith(false); });
    connect(m_open, &QPushButton::clicked, this, &PinDialog::submit);
    // Enter reaches submit without passing through the button, so submit has to test the button's
    // state itself.
    connect(m_field, &QLineEdit::returnPressed, this, &PinDialog::submit);
    m_field->setFocus();
}

void PinDialog::submit()
{
    if (!m_open->isEnabled())
        return; // a check is running
    m_open->setEnabled(false);
    // The text exactly as typed, blanks included.
    check(m_field->text());
}

QFuture<void> PinDialog::check(QString typed)
{
    bool right = false;
    try {
        right = co_await m_admin.checkPin(typed);
    } catch (...) {
        // A check that fails with an exception counts as a wrong PIN, so the code below still
        // enables the button again.
        right = false;
    }
    if (right) {
        finishWith(true);
        co_return;
    }
    m_error->show();
    m_open->setEnabled(true);
}
