// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"
#include "record/recordsupplement.h"

#include <QString>

// The record of one anaesthesia, as every view and writer takes it: the recording builds it as it
// goes, the reader builds it from a record file and its supplement, and the export, the history
// window, the printed record and velmora-report show or write it.
struct Record
{
    // What the record file holds: the settings, the samples with their time labels, and the logged
    // rows that have an amount.
    OperationRecord file;
    // What the record file cannot hold: the runs and the offset from UTC that give clock times,
    // the refresh period, the failed-feed ranges, the events and every committed log entry with its
    // full stamp. For a record file read without its supplement, the file's refresh period and its
    // logged rows as entries whose stamps are inferred from their time labels, and nothing else.
    RecordSupplement facts;
    // Whether facts came with the record: from the recording itself, or from a supplement that
    // belongs to the record file. When not, stamps are inferred and clock times unknown.
    bool timesKnown = false;
    // Why the record file was read without its supplement, in Czech; empty when it was not.
    QString supplementRefusal;
};
