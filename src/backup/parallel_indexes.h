#pragma once

#include <QtGlobal>

#include <functional>

// Calls work(worker, index) once for every index in [0, count), on up to `workers` threads (the
// calling thread among them); worker (0 .. workers - 1) names the thread, so that each may keep
// its own buffers and handles. Indexes are handed out in rising order. Once a call throws, no
// further index is handed out; when all calls have returned, the exception of the lowest index
// that threw is rethrown here.
void forEachIndexInParallel(qsizetype count, int workers,
                            const std::function<void(int worker, qsizetype index)> &work);

// How many threads the reading of a backup uses: the processor's, up to four.
int backupReadThreads();
