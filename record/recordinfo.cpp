// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordinfo.h"

#include "record/recordsummary.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

// Describes a record file for the history window from its name and its parsed contents, and
// derives the default path of its printed record.
QString recordInfoText(const QString& path, const OperationRecord& record)
{
    QStringList parts{QFileInfo(path).fileName()};
    if (const auto exported = exportTimeFromFileName(path))
        parts << "exportováno " + dateTimeText(*exported);
    const int samples = record.timeLabels.size();
    const int period = refreshPeriod(record);
    // Without a positive refresh period no length can be worked out, so the number of samples
    // stands alone.
    if (period > 0)
        parts << QString("délka %1 (%2 × %3 s)")
                     .arg(durationText(recordingSeconds(record)))
                     .arg(samples)
                     .arg(period);
    else
        parts << QString("vzorků: %1").arg(samples);
    return parts.join(" · ") + '\n' + ventilationText(record.ventilation);
}

QString pdfPathBeside(const QString& recordPath)
{
    const QFileInfo record(recordPath);
    // completeBaseName drops only the last extension: "a.b.csv" gives "a.b.pdf".
    return record.dir().filePath(record.completeBaseName() + ".pdf");
}
