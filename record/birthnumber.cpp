// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/birthnumber.h"

#include <QRegularExpression>

namespace {

// Nine-digit numbers were given up to the end of 1953, ten-digit ones from 1954 on.
constexpr int firstTenDigitYear = 1954;
// The year the extended series (+20, +70) began.
constexpr int firstExtendedYear = 2004;

std::optional<BirthNumberFacts> refuse(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return std::nullopt;
}

} // namespace

std::optional<BirthNumberFacts> readBirthNumber(const QString& text, const QDate& today,
                                                QString* reason)
{
    static const QRegularExpression form(R"(^(\d{6})/?(\d{3,4})$)");
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return refuse(reason, "Rodné číslo má 9 nebo 10 číslic, lomítko smí stát jen za šestou");
    const QString digits = match.captured(1) + match.captured(2);
    const int yy = digits.left(2).toInt();
    const int mm = digits.mid(2, 2).toInt();
    const int dd = digits.mid(4, 2).toInt();
    int year = 1900 + yy;
    if (digits.size() == 9) {
        if (year >= firstTenDigitYear)
            return refuse(reason,
                          "Devítimístné rodné číslo mají jen lidé narození před rokem 1954");
    } else {
        if (year < firstTenDigitYear)
            year += 100;
        const qint64 number = digits.toLongLong();
        const bool divisible = number % 11 == 0;
        const bool oldException = (number / 10) % 11 == 10 && number % 10 == 0;
        if (!divisible && !oldException)
            return refuse(reason,
                          "Rodné číslo nemá správnou kontrolní číslici (není dělitelné 11)");
    }
    BirthNumberFacts facts;
    int month = mm;
    if (month > 70) {
        month -= 70;
        facts.sex = BirthNumberFacts::Female;
    } else if (month > 50) {
        month -= 50;
        facts.sex = BirthNumberFacts::Female;
    } else if (month > 20) {
        month -= 20;
    }
    const bool extended = (mm > 20 && mm <= 32) || mm > 70;
    if (extended && year < firstExtendedYear)
        return refuse(reason, "Měsíc zvýšený o 20 nebo 70 se dává až od roku 2004");
    facts.birthDate = QDate(year, month, dd);
    if (!facts.birthDate.isValid())
        return refuse(reason, "Rodné číslo neobsahuje platné datum narození");
    if (facts.birthDate > today)
        return refuse(reason, "Datum narození z rodného čísla je v budoucnosti");
    return facts;
}
