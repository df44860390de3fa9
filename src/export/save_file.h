#pragma once

#include "store/atomic_write.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

// What became of a file handed to the user.
enum class SaveOutcome { saved, cancelled };

struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::cancelled;
    // The full path of the written file; none when nothing was written.
    std::optional<QString> path;

    // The text shown to the user: "Saved to {path}" or "Export cancelled".
    QString message() const;

    static SaveResult cancelled() { return {}; }
};

// Asks the user where to save a file: given the suggested name and one file-type filter (its
// label and its one extension), yields the chosen path, or none when cancelled. On the desktop
// this is the save-file dialog; tests answer in advance.
using SaveLocationPicker = std::function<QFuture<std::optional<QString>>(
    const QString &suggestedName, const QString &filterLabel, const QString &extension)>;

// The extension of a suggested file name: the part after its last "." (the whole name when it
// holds none).
QString fileExtension(const QString &suggestedName);

// Called before each step of every save (see atomic_write.h); a failed syncFolder goes
// unreported, as the file is saved by then. An empty hook (the default) fails nothing.
void setSaveFaultHook(AtomicWriteFaultHook hook);

// Writes the bytes to the file at the path on the calling thread, as saveFileImpl does once
// the place is chosen; a failure throws StoreError naming the path and the system's reason.
void saveAtomically(const QString &path, const QByteArray &bytes);

// Asks where to save the bytes, then writes them there on the thread pool, replacing any file,
// flushed to disk before the future completes. Writing goes through a temporary file beside the
// target, so a failed write leaves an existing file whole. A file that may not be written (no
// write permission) is refused, not replaced; a symbolic link stays a link and the file it points
// to gets the bytes. A failure to write arrives as an exception (StoreError) in the future; once
// the new file has taken the old one's place, the save has succeeded. The picker is called on
// the calling thread.
QFuture<SaveResult> saveFileImpl(QByteArray bytes, QString suggestedName, const SaveLocationPicker &pick);
