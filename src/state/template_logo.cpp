/*
 * Sets or clears a template's logo: a choice runs as a coroutine from the picker through file
 * read, reduction and photo store, and changes and saves the template as its last step.
 */
#include "state/template_logo.h"

#include "core/template.h"
#include "state/app_state.h"
#include "state/future_coroutine.h"
#include "state/image_picker.h"
#include "state/picked_file.h"
#include "state/template_saver.h"
#include "store/photo_service.h"
#include "store/repository.h"
#include "store/store_error.h"

#include <optional>

// The pointer is taken by value, so the coroutine keeps the template alive while it waits.
QFuture<LogoChange> pickTemplateLogo(AppState &state, std::shared_ptr<Template> tmpl)
{
    ImagePicker *picker = state.imagePicker();
    if (picker == nullptr)
        throw StoreError(QStringLiteral("No image picker is available."));
    const std::optional<QString> path
        = co_await picker->pickImage(PictureSource::gallery, maxPhotoWidth, maxPhotoHeight, photoJpegQuality);
    if (!path)
        co_return LogoChange::cancelled;
    const QByteArray picked = co_await readPickedFileOffThread(*path);
    const std::optional<QByteArray> reduced = co_await resizeImage(picked);
    if (!reduced)
        co_return LogoChange::notAnImage;
    // The photo is stored before the template names it: if storing fails, the exception leaves
    // here and the old logo stays.
    const QString photoId = co_await state.repository().savePhoto(*reduced);
    tmpl->logoPhotoId = photoId;
    state.templateSaverFor(tmpl)->saveNow();
    co_return LogoChange::changed;
}

void removeTemplateLogo(AppState &state, const std::shared_ptr<Template> &tmpl)
{
    tmpl->logoPhotoId.reset();
    state.templateSaverFor(tmpl)->saveNow();
}
