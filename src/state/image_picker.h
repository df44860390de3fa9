#pragma once

#include <QFuture>
#include <QString>

#include <optional>

// Where a picture comes from. On desktop systems both open the same file dialog.
enum class PictureSource { camera, gallery };

// The platform's image picker: one picture from the given source, or none when the user
// cancels. Tests substitute one that answers in advance.
class ImagePicker
{
public:
    virtual ~ImagePicker() = default;

    // The path of the picked image file, or nullopt when cancelled. The limits are a wish
    // to pickers that can scale (a camera); every picture is reduced again before storing.
    virtual QFuture<std::optional<QString>> pickImage(PictureSource source, int maxWidth, int maxHeight,
                                                      int jpegQuality)
        = 0;
};
