// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recovery/disksync.h"

#include <QFile>

#include <QFileInfo>

#include <utility>

BackgroundSync::BackgroundSync(SyncFile sync, std::chrono::milliseconds gap)
    : sync(std::move(sync)), gap(gap), worker([this] { run(); })
{}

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
        if (!pendingDescriptors.contains(descriptor))
            pendingDescriptors.append(descriptor);
    }
    changed.notify_all();
}

void BackgroundSync::requestFile(const QString& path, std::function<void()> afterwards)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        pendingPath = path;
        pendingAfterwards = std::move(afterwards);
    }
    changed.notify_all();
}

void BackgroundSync::wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    ++waiting;
    changed.notify_all();
    changed.wait(
        lock, [this] { return pendingDescriptors.isEmpty() && pendingPath.isEmpty() && !running; });
    --waiting;
}

bool BackgroundSync::takeFailure()
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(failed, false);
}

void BackgroundSync::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        changed.wait(lock, [this] {
            return !pendingDescriptors.isEmpty() || !pendingPath.isEmpty() || stopping;
        });
        if (pendingDescriptors.isEmpty() && pendingPath.isEmpty())
            return;
        const auto due = lastDescriptorSync + gap;
        const auto hurried = [this] { return !pendingPath.isEmpty() || waiting > 0 || stopping; };
        if (!hurried() && std::chrono::steady_clock::now() < due) {
            changed.wait_until(lock, due, hurried);
            continue;
        }
        const QVector<int> descriptors = std::exchange(pendingDescriptors, {});
        const QString path = std::exchange(pendingPath, QString());
        const std::function<void()> afterwards = std::exchange(pendingAfterwards, {});
        running = true;
        if (!descriptors.isEmpty())
            lastDescriptorSync = std::chrono::steady_clock::now();
        lock.unlock();
        bool synced = true;
        for (const int descriptor : descriptors)
            synced = sync(descriptor) && synced;
        if (!path.isEmpty()) {
            const bool pathSynced = syncPath(path);
            if (pathSynced && afterwards)
                afterwards();
            synced = synced && pathSynced;
        }
        lock.lock();
        running = false;
        failed = failed || !synced;
        changed.notify_all();
    }
}

// Opened for writing, which some systems need for a sync, but nothing is written. The folder
// follows, for the new file's name.
bool BackgroundSync::syncPath(const QString& path)
{
    QFile file;
    return openWithoutLinks(file, path, QIODevice::WriteOnly | QIODevice::Append) &&
           sync(int(file.handle())) && syncFolder(QFileInfo(path).absolutePath());
}
