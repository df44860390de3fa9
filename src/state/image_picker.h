#pragma once

#include <QFuture>
#include <QStringList>

// The platform's image picker. Tests substitute one that answers in advance.
class ImagePicker
{
public:
    enum class Pick { one, several };

    virtual ~ImagePicker() = default;

    // The paths of the picked image files, in the order the picker lists them; empty when the
    // user cancels. Every picture is reduced before it is stored.
    virtual QFuture<QStringList> pickImages(Pick pick) = 0;
};
