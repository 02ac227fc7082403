// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "settings/workstationsettings.h"

#include "files/filepermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace {

// More than any settings file holds; a file that is something else costs no more.
constexpr qint64 largestSettingsFile = 1 << 20;

// The value as the administrator means it: QSettings would split it at commas into a list and
// cut it at a semicolon, so the file is read here line by line.
QString valueText(const QString& text)
{
    // What follows the closing quote is dropped, so "a ; b" # note gives a ; b. Without a closing
    // quote the text is handled as an unquoted value and keeps its opening quote.
    if (text.startsWith('"')) {
        const int close = text.indexOf('"', 1);
        if (close > 0)
            return text.mid(1, close - 1);
    }
    // The whitespace is required, so ml;g stays whole while ml, g ; note becomes ml, g.
    static const QRegularExpression comment("\\s[#;]");
    const int at = text.indexOf(comment);
    return (at < 0 ? text : text.left(at)).trimmed();
}

// The section and name must match exactly, including case. When a file sets the key twice the last
// line wins, as the loop runs to the end.
std::optional<QString> valueInFile(const QString& path, const QString& section, const QString& name)
{
    QFile file(path);
    // A missing file, a folder in its place and an unreadable file all count as not setting the
    // key, so value() goes on to the next folder.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(file.read(largestSettingsFile));
    // A byte order mark left here would keep a first line such as [paths] from starting with a
    // bracket, and its section would go unrecognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QString currentSection;
    std::optional<QString> found;
    for (const QString& rawLine : text.split('\n')) {
        // Trimming also removes the carriage return of Windows line endings.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            currentSection = line.mid(1, line.indexOf(']') - 1).trimmed();
            continue;
        }
        // The first equals sign divides the line, so a value may contain more of them; a line
        // without a name before it is skipped.
        const int equals = line.indexOf('=');
        if (equals > 0 && currentSection == section && line.left(equals).trimmed() == name)
            found = valueText(line.mid(equals + 1).trimmed());
    }
    return found;
}

} // namespace

// The files are read again on each call, so an edit shows at the next one. A key set to nothing
// still counts as found: an empty entry in the user's file hides the system's value.
std::optional<QString> WorkstationSettings::value(const QString& key)
{
    const QString section = key.section('/', 0, 0);
    const QString name = key.section('/', 1);
    // The user's configuration folder comes first, then the system's ($XDG_CONFIG_DIRS, by
    // default /etc/xdg); the first file that sets the key gives it.
    const QStringList folders =
        QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString& folder : folders) {
        if (std::optional<QString> found =
                valueInFile(folder + "/velmora/velmora.conf", section, name))
            return found;
    }
    return std::nullopt;
}

// Order and duplicates are kept: "ml, , g, ml" gives ml, g, ml. Quotes are removed only around the
// whole value, not around single entries.
QStringList WorkstationSettings::list(const QString& key)
{
    QStringList entries;
    for (const QString& entry : value(key).value_or(QString()).split(',')) {
        if (!entry.trimmed().isEmpty())
            entries << entry.trimmed();
    }
    return entries;
}

// The reason is written only for an unreadable value and otherwise left as it was. An empty value
// is set, not unset, so it is reported too.
bool WorkstationSettings::flag(const QString& key, bool defaultValue, QString* reason)
{
    const std::optional<QString> text = value(key);
    if (!text)
        return defaultValue;
    const QString word = text->toLower();
    if (QStringList{"true", "yes", "on", "1"}.contains(word))
        return true;
    if (QStringList{"false", "no", "off", "0"}.contains(word))
        return false;
    // Passing all three texts to one arg call keeps a %2 or %3 inside the administrator's value
    // from being replaced as well.
    if (reason)
        *reason = QString("Hodnotu „%1“ klíče %2 z nastavení pracoviště (velmora.conf) nelze "
                          "přečíst: platí %3.")
                      .arg(*text, key.section('/', 1), defaultValue ? "true" : "false");
    return defaultValue;
}

// Both settings are checked even when the first fails, so one call reports all the problems. A
// relative folder is resolved against the working directory at the time of the call.
bool enterConfiguredWorkingFolder(QString* reason)
{
    QStringList problems;
    const QString folder =
        WorkstationSettings::value(WorkstationSettings::workingFolder).value_or(QString());
    // An empty setting is treated like an unset one: the working directory stays and nothing is
    // reported.
    if (!folder.isEmpty()) {
        // The checks run from the plainest cause to the last, and setCurrent is tried only on an
        // existing folder. It changes the directory only when it succeeds, so currentPath() in the
        // message names the folder still in use.
        const QFileInfo info(folder);
        QString problem;
        if (!info.exists())
            problem = "složka neexistuje";
        else if (!info.isDir())
            problem = "není to složka";
        else if (!QDir::setCurrent(folder))
            problem = "do složky nelze vstoupit";
        if (!problem.isEmpty())
            problems << QString("Pracovní složku „%1“ z nastavení pracoviště (velmora.conf) nelze "
                                "použít: %2.\nProgram pracuje ve složce „%3“.")
                            .arg(folder, problem, QDir::currentPath());
    }
    // Called only for the problem it may report; its answer is not used here.
    QString groupProblem;
    groupReadable(&groupProblem);
    if (!groupProblem.isEmpty())
        problems << groupProblem;
    // Unlike flag(), this overwrites the reason on success too, with an empty text.
    if (reason)
        *reason = problems.join('\n');
    return problems.isEmpty();
}
