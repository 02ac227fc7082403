// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "session/dosecheck.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString number = R"((?:\d+(?:[.,]\d*)?|[.,]\d+))";

// A sign, a hyphen or the minus sign, before the number.
const QString minus = QString::fromUtf8("[-\u2212]");

// The units of the drug table and those anaesthetists write by hand, as whole words.
const QString unitWord = QString::fromUtf8(
    "(?:^|[^\\p{L}])(?:%|mg|g|kg|\u03bcg|\u00b5g|ug|mcg|ng|ml|l|IU|UI|mmol|j|jedn)"
    "(?:$|[^\\p{L}])");

} // namespace

bool plausibleDose(const QString& amount, QString* reason)
{
    static const QRegularExpression plainNumber("^\\+?" + number + "$");
    static const QRegularExpression negative("^" + minus + "\\s*" + number);
    static const QRegularExpression numberThenWord("^(?:" + minus + "|\\+)?\\s*" + number +
                                                   "\\s*[\\p{L}%]");
    static const QRegularExpression anyUnit(unitWord, QRegularExpression::CaseInsensitiveOption);
    const QString text = amount.trimmed();
    if (text.isEmpty() || plainNumber.match(text).hasMatch())
        return true;
    QStringList problems;
    if (negative.match(text).hasMatch())
        problems << "Množství je záporné";
    if (numberThenWord.match(text).hasMatch() || anyUnit.match(text).hasMatch())
        problems << "Množství obsahuje jednotku – jednotku vyberte v prvním sloupci";
    if (problems.isEmpty())
        problems << "Množství není číslo (desetinná čárka nebo tečka je v pořádku)";
    if (reason)
        *reason = problems.join("; ");
    return false;
}
