// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recovery/disksync.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

bool syncFileToDisk(int descriptor)
{
#if defined(Q_OS_WIN)
    return _commit(descriptor) == 0;
#elif defined(Q_OS_LINUX)
    // The data and the length, without the times the file was used.
    return fdatasync(descriptor) == 0;
#else
    return fsync(descriptor) == 0;
#endif
}

BackgroundSync::BackgroundSync(SyncFile sync) : sync(std::move(sync)), worker([this] { run(); }) {}

BackgroundSync::~BackgroundSync()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

void BackgroundSync::request(int descriptor)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending = descriptor;
    }
    changed.notify_all();
}

void BackgroundSync::wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return pending < 0 && !running; });
}

bool BackgroundSync::takeFailure()
{
    std::lock_guard<std::mutex> lock(mutex);
    const bool result = failed;
    failed = false;
    return result;
}

void BackgroundSync::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        changed.wait(lock, [this] { return pending >= 0 || stopping; });
        if (pending < 0)
            return;
        const int descriptor = pending;
        pending = -1;
        running = true;
        lock.unlock();
        const bool synced = sync(descriptor);
        lock.lock();
        running = false;
        failed = failed || !synced;
        changed.notify_all();
    }
}
