#pragma once

#include "state/signature_asker.h"

// The signature pad as a window-modal dialog over the active window: the role and the name
// above the box, then "Clear", "Cancel" and "Save". Saving an empty box is refused with a line
// in the dialog, which stays open.
class DialogSignatureAsker : public SignatureAsker
{
public:
    QFuture<QImage> askSignature(const QString &role, const QString &name) override;

    static const QString emptyMessage; // "Sign in the box first"
};
