// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "history/recordinfo.h"

#include "record/recordsummary.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString recordInfoText(const QString& path, const OperationRecord& record)
{
    QStringList parts{QFileInfo(path).fileName()};
    if (const auto exported = exportTimeFromFileName(path))
        parts << "exportováno " + dateTimeText(*exported);
    const int samples = record.timeLabels.size();
    const int period = refreshPeriod(record);
    if (period > 0)
        parts << QString("délka %1 (%2 × %3 s)")
                     .arg(durationText(recordingSeconds(record)))
                     .arg(samples)
                     .arg(period);
    else
        parts << QString("vzorků: %1").arg(samples);
    return parts.join(" · ") + '\n' + ventilationText(record.ventilation);
}

QString clockSpanText(const RecordSupplement& supplement, int sampleCount)
{
    const QDateTime first = supplement.clockTimeOfSample(0);
    const QDateTime last = supplement.clockTimeOfSample(sampleCount - 1);
    if (sampleCount < 1 || !first.isValid() || !last.isValid())
        return QString();
    if (last.date() == first.date())
        return dateTimeText(first) + "–" + last.toString("HH:mm");
    return dateTimeText(first) + " – " + dateTimeText(last);
}

QString pdfPathBeside(const QString& recordPath)
{
    const QFileInfo record(recordPath);
    return record.dir().filePath(record.completeBaseName() + ".pdf");
}
