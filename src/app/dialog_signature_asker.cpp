/*
 * Collects a signature in a dialog and hands it back through a future. askSignature() builds the
 * dialog, connects its buttons and returns at once; Cancel and an accepted Save both end in
 * finishWith(), whose value becomes the future's image. The refusal line starts hidden, appears
 * when Save meets an empty pad and goes again when the pad changes.
 */
#include "app/dialog_signature_asker.h"

#include "ui/controls/signature_pad.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QString DialogSignatureAsker::emptyMessage = QStringLiteral("Sign in the box first");

namespace {

// The parent owns the label.
QLabel *plainText(const QString &text, qreal size, int weight, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // names are typed by people
    label->setWordWrap(true);
    label->setFont(appFont(size, weight));
    // name() gives "#rrggbb", so an alpha value in the colour is dropped.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

} // namespace

QFuture<QImage> DialogSignatureAsker::askSignature(const QString &role, const QString &name)
{
    auto *dialog = new ModalDialog(QApplication::activeWindow(), QStringLiteral("Sign"));
    dialog->setMaximumWidth(640);
    dialog->content()->addWidget(plainText(role, 12.5, 600, palette::labelText, dialog));
    if (!name.isEmpty())
        dialog->content()->addWidget(plainText(name, 15, 400, palette::bodyText, dialog));
    auto *pad = new SignaturePad(dialog);
    // Stretch 1 gives spare height to the pad; the labels have stretch 0.
    dialog->content()->addWidget(pad, 1);
    QLabel *refusal = plainText(emptyMessage, 12.5, 400, palette::requiredRed, dialog);
    refusal->setObjectName(QStringLiteral("signatureRefusal"));
    refusal->hide();
    dialog->content()->addWidget(refusal);

    QPushButton *clear = dialog->addButton(QStringLiteral("Clear"), role::text);
    QPushButton *cancel = dialog->addButton(QStringLiteral("Cancel"), role::text);
    QPushButton *save = dialog->addButton(QStringLiteral("Save"), role::text);
    // The keyboard starts on Save, never on Clear: a key pressed by mistake keeps the drawing.
    save->setFocus();
    QObject::connect(clear, &QPushButton::clicked, pad, &SignaturePad::clear);
    QObject::connect(pad, &SignaturePad::changed, refusal, &QWidget::hide);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(QVariant()); });
    // With the dialog as context, the connection ends with it, so the captured pointers are not
    // used after its destruction.
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, pad, refusal] {
        if (pad->isEmpty()) {
            refusal->show();
            return;
        }
        dialog->finishWith(pad->signature());
    });
    // Cancel's empty QVariant converts to a null QImage, which is how the caller tells a cancelled
    // dialog.
    return dialog->ask().then([](const QVariant &answer) { return answer.value<QImage>(); });
}
