// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "files/filewriting.h"

#include <QString>
#include <QVector>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using SyncFile = std::function<bool(int descriptor)>;

// Runs the syncs of a recovery copy on a thread of its own, so that a slow disk holds up the disk
// and never the window. A request returns at once. A request made while one of its kind waits
// takes that one's place, so there is never a queue: each open file is synced once more after the
// sync that runs, a file named by its path only in its newest version.
//
// Open files that grow all the time are synced at most once in `gap`, and at the latest `gap`
// after the sync before; a file by its path is synced at once, and so is everything when wait()
// is called.
class BackgroundSync
{
public:
    BackgroundSync(SyncFile sync, std::chrono::milliseconds gap);
    // Finishes what was requested.
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    void request(int descriptor);
    // Syncs the file at the path and its folder and then, once both are on the disk, runs
    // `afterwards` on the sync's thread.
    void requestFile(const QString& path, std::function<void()> afterwards);
    // Returns once every request made so far has been carried out.
    void wait();
    // Whether a sync failed since the last call.
    bool takeFailure();

private:
    void run();
    bool syncPath(const QString& path);

    SyncFile sync;
    const std::chrono::milliseconds gap;
    std::mutex mutex;
    std::condition_variable changed;
    QVector<int> pendingDescriptors;
    QString pendingPath;
    std::function<void()> pendingAfterwards;
    std::chrono::steady_clock::time_point lastDescriptorSync;
    int waiting = 0; // callers of wait()
    bool running = false;
    bool failed = false;
    bool stopping = false;
    std::thread worker;
};
