// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QDate>
#include <QString>

#include <optional>

// What a Czech rodné číslo tells of its holder.
struct BirthNumberFacts
{
    enum Sex
    {
        Male,
        Female
    };

    QDate birthDate;
    Sex sex = Male;

    bool operator==(const BirthNumberFacts& other) const
    {
        return birthDate == other.birthDate && sex == other.sex;
    }
};

// The holder's date of birth and sex, for a rodné číslo typed with or without the slash after the
// sixth digit ("755210/1238", "7552101238"), spaces around it passed over. Nine digits are numbers
// given before 1954; from 1954 there are ten, and the whole number is divisible by 11, or its
// first nine digits leave 10 and the last one is 0 (numbers given before the rule was kept
// strictly). Women's months are raised by 50; from 2004, when a day's numbers run out, months are
// raised by 20 for men and 70 for women. nullopt, with the reason in Czech, for any other text and
// for a date of birth after today.
std::optional<BirthNumberFacts> readBirthNumber(const QString& text, const QDate& today,
                                                QString* reason = nullptr);
