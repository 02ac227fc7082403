// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recovery/recoveryfolder.h"

#include "files/filewriting.h"
#include "record/recordsummary.h"
#include "record/recordwriter.h"
#include "recovery/recoverycopy.h"

#include <QDir>
#include <QLockFile>

namespace {

// Handles the recovery copies of unexported recordings: finds them, tidies them up, discards them
// and words what the user is told in Czech. reviewRecoveryCopies walks the folder once, removes
// copies with nothing left to recover, picks one offer and gathers problem lines. The offer's
// folder, start and length then feed offerText and discardQuestion, and its folder goes to
// discardRecoveryCopy. Removal needs the copy's lock first, which is handed on to
// removeRecoveryCopy. recoveredDamageText works later, on the result of a recovery, and touches no
// files.
QString shownPath(const QString& path)
{
    // Relative to the process's current directory, which need not be the working directory the
    // copies belong to.
    return QDir::toNativeSeparators(QDir::current().relativeFilePath(path));
}

// What a recovery leaves out of a damaged file of the copy offered, which it keeps for inspection.
QString damagedCopyLine(const QString& path, const QString& lost)
{
    // Both texts go into one arg call, so a "%1" inside a file name is not taken for a
    // placeholder.
    return QString("Záchranná kopie je poškozená: %1 (%2); záznam se obnoví bez nich a soubor "
                   "zůstane ke kontrole")
        .arg(shownPath(path), lost);
}

} // namespace

QString recoveryFolderIn(const QString& workingDirectory)
{
    return QDir(workingDirectory).filePath(".velmora/recovery");
}

QString unreadableCopyLine(const QString& path, const QString& reason)
{
    return QString("Záchrannou kopii nelze přečíst: %1 (%2)").arg(shownPath(path), reason);
}

QString linkLine(const QString& link)
{
    return QString("%1 je symbolický odkaz; program ho nesleduje a nechává, jak je")
        .arg(shownPath(link));
}

RecoveryReview reviewRecoveryCopies(const QString& recoveryFolder)
{
    RecoveryReview review;
    // .velmora and its recovery folder
    const QString link = firstLinkBetween(QFileInfo(recoveryFolder).path(), recoveryFolder);
    // Checked before the folder is listed: behind a link, the removals below could reach folders
    // elsewhere. The review then ends with this one problem and no offer.
    if (!link.isEmpty()) {
        review.problems << linkLine(link);
        return review;
    }
    // The names are the start times, so the newest comes first, a second copy of the same second
    // before the first.
    const QFileInfoList folders =
        QDir(recoveryFolder)
            .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                           QDir::Name | QDir::Reversed);
    // A recovery folder that does not exist gives an empty list, and so a review without offer or
    // problems.
    for (const QFileInfo& folder : folders) {
        const QString path = folder.absoluteFilePath();
        // The name is judged before anything in the folder is locked, read or removed, so a
        // stranger's folder stays untouched.
        if (!copyStartTime(path).isValid()) {
            review.problems << QString("%1 není záchranná kopie: její název neudává čas začátku "
                                       "záznamu; program ji nechává, jak je")
                                   .arg(shownPath(path));
            continue;
        }
        // Also ahead of the lock, since locking, reading and removing all work on paths inside the
        // copy.
        const QString copyLink = linkInCopy(path);
        if (!copyLink.isEmpty()) {
            review.problems << linkLine(copyLink);
            continue;
        }
        QString reason;
        bool heldByAnother = false;
        std::unique_ptr<QLockFile> lock = lockRecoveryCopy(path, &reason, &heldByAnother);
        if (!lock) {
            // A copy held by another running program is a recording in progress, not a problem, so
            // it is passed over silently. Any other lock failure is reported with its reason.
            if (!heldByAnother)
                review.problems << unreadableCopyLine(QDir(path).filePath(RecoveryFiles::lock),
                                                      reason);
            continue;
        }
        // Read under the lock, which lives until the end of this pass of the loop unless the
        // removal takes it over.
        const CopyContents contents = readRecoveryCopy(path, CopyReading::Outline);
        // This test stands before the one for a missing record, so an empty copy is cleared away
        // instead of being reported as unreadable.
        if (contents.empty || contents.allExported()) {
            removeRecoveryCopy(path, std::move(lock));
            continue;
        }
        if (!contents.record) {
            review.problems << unreadableCopyLine(QDir(path).filePath(RecoveryFiles::samples),
                                                  contents.problem);
            continue;
        }
        // Only the first readable copy is offered. The loop still goes on, so older copies are
        // cleaned up or reported, but damage inside a readable older one is not mentioned.
        if (review.offer)
            continue;
        // The length is samples times period: 1620 samples at 5 s give 8100 s, shown as 2 h 15
        // min. From here on, damage adds problem lines but does not withdraw the offer.
        review.offer = RecoveryOffer{path, contents.started, contents.samples * contents.period};
        if (!contents.state)
            review.problems << QString("Infuze a léky záchranné kopie nelze přečíst: %1 (%2); "
                                       "záznam se obnoví bez nich")
                                   .arg(shownPath(contents.stateFile), contents.stateProblem);
        else if (contents.state->unreadableEvents > 0)
            review.problems << damagedCopyLine(
                contents.stateFile,
                QString("%1 událostí nelze přečíst").arg(contents.state->unreadableEvents));
        // Not an else of the events' check: one state file can lack both events and changes and
        // then gets two lines.
        if (contents.state && contents.state->unreadableChanges > 0)
            review.problems << damagedCopyLine(
                contents.stateFile,
                QString("%1 změn záznamu nelze přečíst").arg(contents.state->unreadableChanges));
        if (contents.settingsUnreadable)
            review.problems << QString("Nastavení ventilace záchranné kopie nelze přečíst: %1; "
                                       "záznam se obnoví bez něj a formulář ventilace se na ně "
                                       "zeptá znovu")
                                   .arg(shownPath(QDir(path).filePath(RecoveryFiles::samples)));
        if (contents.unreadableFeedLines > 0)
            review.problems << damagedCopyLine(QDir(path).filePath(RecoveryFiles::feed),
                                               QString("%1 řádků výpadků monitoru nelze přečíst")
                                                   .arg(contents.unreadableFeedLines));
    }
    return review;
}

QString offerText(const RecoveryOffer& offer)
{
    return QString("Neuložený záznam z %1, %2")
        .arg(dateTimeText(offer.started.toLocalTime()), durationText(offer.seconds));
}

QString discardQuestion(const RecoveryOffer& offer)
{
    return QString("Zahodit neuložený záznam z %1 (%2)? Jeho nastavení ventilace, všechna měření, "
                   "infuze a léky budou nenávratně ztraceny.")
        .arg(dateTimeText(offer.started.toLocalTime()), durationText(offer.seconds));
}

bool discardRecoveryCopy(const QString& folder, QString* reason)
{
    // The review's lock on the offered copy is gone by now, so it must be taken afresh; another
    // program may have claimed the copy in between.
    std::unique_ptr<QLockFile> lock = lockRecoveryCopy(folder, reason);
    if (!lock)
        return false;
    removeRecoveryCopy(folder, std::move(lock));
    return true;
}

QString recoveredDamageText(const RecoveredRecording& recovered)
{
    // The phrase brings its own full stop, so the sentences that end with it add none.
    const auto kept = [](const QString& path) {
        return QString("soubor zůstává ke kontrole jako %1.").arg(QFileInfo(path).fileName());
    };
    QStringList parts;
    if (!recovered.unreadableLines.isEmpty()) {
        // With 12 unreadable lines the text gives the count 12, names the first ten and ends the
        // list with "…"; with exactly ten there is no "…".
        constexpr int linesNamed = 10;
        QStringList lines;
        for (const int line : recovered.unreadableLines.mid(0, linesNamed))
            lines << QString::number(line);
        if (recovered.unreadableLines.size() > linesNamed)
            lines << "…";
        parts << QString("Obnoveno %1 měření. %2 řádků záchranné kopie nelze přečíst (řádky %3); "
                         "jejich měření chybí a záznam je ukazuje jako výpadek monitoru. Celý %4")
                     .arg(sampleCount(recovered.record))
                     .arg(recovered.unreadableLines.size())
                     .arg(lines.join(", "), kept(recovered.samplesKept));
    }
    // The kept samples file is named here only when the part about unreadable lines has not named
    // it already.
    if (recovered.settingsUnreadable)
        parts << "Nastavení ventilace záchranné kopie nelze přečíst; zadejte ho prosím znovu." +
                     (recovered.unreadableLines.isEmpty() && !recovered.samplesKept.isEmpty()
                          ? " Celý " + kept(recovered.samplesKept)
                          : QString());
    // Without a kept state file the sentence closes with a plain full stop instead of saying where
    // the file is.
    if (!recovered.stateProblem.isEmpty())
        parts << QString("Infuze, léky a události záchranné kopie nelze přečíst (%1); záznam se "
                         "obnovil bez nich%2")
                     .arg(recovered.stateProblem,
                          recovered.stateKept.isEmpty() ? "." : " a " + kept(recovered.stateKept));
    if (recovered.unreadableEvents > 0)
        parts << QString(
                     "%1 událostí záchranné kopie nelze přečíst; záznam se obnovil bez nich a %2")
                     .arg(recovered.unreadableEvents)
                     .arg(kept(recovered.stateKept));
    if (recovered.unreadableChanges > 0)
        parts << QString(
                     "%1 změn záznamu záchranné kopie nelze přečíst; záznam se obnovil bez nich "
                     "a %2")
                     .arg(recovered.unreadableChanges)
                     .arg(kept(recovered.stateKept));
    if (recovered.unreadableFeedLines > 0)
        parts << QString("%1 řádků výpadků monitoru nelze přečíst; záznam se obnovil bez nich a %2")
                     .arg(recovered.unreadableFeedLines)
                     .arg(kept(recovered.feedKept));
    // A recovery without damage leaves no parts and gives an empty string.
    return parts.join('\n');
}
