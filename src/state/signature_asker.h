#pragma once

#include <QFuture>
#include <QImage>
#include <QString>

// The pad on which a person signs the inspection. Tests substitute one that answers in advance.
class SignatureAsker
{
public:
    virtual ~SignatureAsker() = default;

    // The signature drawn for this role by this person: trimmed to its strokes, on a transparent
    // background. A null image when the person cancels.
    virtual QFuture<QImage> askSignature(const QString &role, const QString &name) = 0;
};
