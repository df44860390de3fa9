#pragma once

#include <QFuture>

#include <memory>

class AppState;
struct Template;

// How a choice of a new logo ended.
enum class LogoChange { changed, cancelled, notAnImage };

// The logo of a template. A logo photo is never deleted when the logo changes or goes:
// inspections started earlier name it in their own copy of the template and print it.

// Lets the user choose a picture from the library, reduces it like every photo, stores it
// under a new identifier and makes it the template's logo, written at once through the
// template's saver. A file that is not an image changes nothing. Store and read failures
// arrive in the future.
QFuture<LogoChange> pickTemplateLogo(AppState &state, std::shared_ptr<Template> tmpl);

// Clears the template's logo and writes the template at once.
void removeTemplateLogo(AppState &state, const std::shared_ptr<Template> &tmpl);
