// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Brings the data written to an open file (a descriptor as QFile::handle gives it) from the
// system's cache to the disk; true when done.
bool syncFileToDisk(int descriptor);

using SyncFile = std::function<bool(int descriptor)>;

// Runs the syncs of one file on a thread of its own, so that a slow disk holds up the disk and
// never the window. A request returns at once; requests made while a sync runs fold into one more
// sync after it, so there is never more than one sync per request and never a queue.
class BackgroundSync
{
public:
    explicit BackgroundSync(SyncFile sync);
    // Finishes what was requested.
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    void request(int descriptor);
    // Returns once every request made so far has been carried out.
    void wait();
    // Whether a sync failed since the last call.
    bool takeFailure();

private:
    void run();

    SyncFile sync;
    std::mutex mutex;
    std::condition_variable changed;
    int pending = -1; // the descriptor of the next sync, -1 when none is asked for
    bool running = false;
    bool failed = false;
    bool stopping = false;
    std::thread worker;
};
