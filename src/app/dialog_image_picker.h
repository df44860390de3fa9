#pragma once

#include "state/image_picker.h"

// The desktop image picker: a native open-file dialog for images, window-modal over the
// active window. Camera and picture library both open it.
class DialogImagePicker : public ImagePicker
{
public:
    QFuture<std::optional<QString>> pickImage(PictureSource source, int maxWidth, int maxHeight,
                                              int jpegQuality) override;
};
