#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The steps of an atomic write, named for the fault hooks of tests.
enum class AtomicWriteStep { createTemp, writeTemp, syncTemp, rename, syncFolder };

// Called before each step of a write; returning true makes that step fail as the file system
// would refuse it: createTemp and rename with "Permission denied", writeTemp half-way with "No
// space left on device", syncTemp and syncFolder with an I/O error. An empty hook fails nothing.
using AtomicWriteFaultHook = std::function<bool(AtomicWriteStep step)>;

// Whose folder the file is in, which decides the temporary file and the new file's permissions.
enum class FolderOwner {
    // The store's own folder, where one thread is the only writer: the temporary file is
    // "<file>.tmp" (one left by a crash is reused), the new file gets the default permissions.
    store,
    // A folder of the user's: the temporary file is a new hidden file with a random short name
    // (never an existing file, out of sight of a file manager, and room left for a long target
    // name), and a replaced file keeps its permissions.
    user,
};

struct AtomicWriteFailure
{
    AtomicWriteStep step;
    // What the failed step worked on: the temporary file (createTemp, writeTemp, syncTemp),
    // the target (rename) or the target's folder (syncFolder).
    QString file;
    int error; // the errno value
};

// Replaces the file at path: the bytes go to a temporary file in the same folder, reach the
// disk, and the temporary file is then renamed over the target in one step, so the target holds
// at every moment either its whole old or its whole new content. The folder is synced last so
// that the rename itself survives a power loss. A failure before the rename leaves no temporary
// file behind; once syncFolder is reached the new content is in place, and a file system that
// cannot sync a folder at all is no failure.
[[nodiscard]] std::optional<AtomicWriteFailure> writeFileAtomically(const QString &path,
                                                                    const QByteArray &bytes,
                                                                    FolderOwner owner,
                                                                    const AtomicWriteFaultHook &fails = {});
