/*
 * Spreads numbered work over the calling thread and a pool, all drawing indexes from one atomic
 * counter until it reaches the count or a call throws.
 */
#include "backup/parallel_indexes.h"

#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>

void forEachIndexInParallel(qsizetype count, int workers,
                            const std::function<void(int worker, qsizetype index)> &work)
{
    // Never more workers than indexes, but at least one: 8 workers for 3 indexes become 3.
    workers = int(std::clamp<qsizetype>(workers, 1, std::max<qsizetype>(count, 1)));
    std::atomic<qsizetype> next {0};
    std::atomic<bool> stop {false};
    QMutex failureMutex;
    qsizetype failedIndex = count;
    std::exception_ptr failure;

    const auto run = [&](int worker) {
        while (!stop.load()) {
            const qsizetype index = next.fetch_add(1);
            if (index >= count)
                return;
            try {
                work(worker, index);
            } catch (...) {
                stop.store(true);
                QMutexLocker lock(&failureMutex);
                // Calls already running may still throw after the stop, in any order.
                if (index < failedIndex) {
                    failedIndex = index;
                    failure = std::current_exception();
                }
            }
        }
    };
    QThreadPool pool;
    pool.setMaxThreadCount(qMax(workers - 1, 1));
    for (int worker = 1; worker < workers; ++worker)
        pool.start([&run, worker] { run(worker); });
    run(0);
    // The tasks refer to this function's locals, so it must not leave before they end.
    pool.waitForDone();
    if (failure)
        std::rethrow_exception(failure);
}

int backupReadThreads()
{
    return qBound(1, QThread::idealThreadCount(), 4);
}
