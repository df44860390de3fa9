#pragma once

#include "ui/kit/modal_dialog.h"

#include <QFuture>

class AdminSettings;
class QLabel;
class QLineEdit;
class QPushButton;

// The question for the admin PIN before the admin area opens: the PIN typed hidden, checked
// off the user-interface thread when the user presses Enter or "Open". A right PIN closes the
// dialog; a wrong one shows "Wrong PIN" and leaves it open with the typed text.
class PinDialog : public ModalDialog
{
    Q_OBJECT
public:
    // Shows the dialog over the parent; true once the right PIN was entered, false when the
    // user cancelled or dismissed it.
    static QFuture<bool> askPin(QWidget *parent, AdminSettings &admin);

private:
    PinDialog(QWidget *parent, AdminSettings &admin);

    void submit();
    // A step of the dialog: dropped with it when it is closed during the check.
    QFuture<void> check(QString typed);

    AdminSettings &m_admin;
    QLineEdit *m_field;
    QLabel *m_error;
    QPushButton *m_open;
};
