// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

// The patient and the case without any window: the rodné číslo read by the Czech rules, the
// checks that mark a doubtful value, the texts as they are kept, and the case in the supplement.

#include "record/birthnumber.h"
#include "record/casefacts.h"
#include "record/recordsupplement.h"

#include <QJsonDocument>
#include <QtTest>

// Feeds typed strings to the readers and checks of patient data and compares what they return with
// the Czech reason they hand back. Two tables drive the birth number and the weight and height
// checks, while the other tests build a CaseFacts by hand. The last test sends a filled case
// through writeSupplement and readSupplement, then damages the JSON between the two to see what
// survives. Dates are judged against one fixed day.
Q_DECLARE_METATYPE(BirthNumberFacts::Sex)

namespace {

// Fixed so that "in the future" gives the same answer whenever the tests run. The rows for 2040
// and for 1.1.2027 are refused because they lie after this day, so moving it past them breaks
// those checks.
const QDate today(2026, 12, 17);

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data fills the table for
// its namesake. The names and types in QFETCH have to match addColumn exactly.
class CaseFactsTest : public QObject
{
    Q_OBJECT

private slots:
    // The refused rows with a bad month, day or year still have numbers divisible by 11, for
    // example 7513100001 = 11 * 683009091. So the date rule, not the check digit, has to be what
    // refuses them; keep that when adding rows.
    void birthNumbersReadByTheCzechRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("birthDate"); // invalid: refused
        // The enum can be a column thanks to Q_DECLARE_METATYPE above. In refused rows the sex is
        // a filler, since it is compared only after a successful read.
        QTest::addColumn<BirthNumberFacts::Sex>("sex");
        QTest::addColumn<QString>("reason");
        const auto male = BirthNumberFacts::Male;
        const auto female = BirthNumberFacts::Female;
        QTest::newRow("man, slash") << "750210/0001" << QDate(1975, 2, 10) << male << "";
        QTest::newRow("man, no slash") << "7502100001" << QDate(1975, 2, 10) << male << "";
        // The month carries the sex: 52 - 50 = 2, February and a woman. The check digit is taken
        // over the digits as typed, 7552100006 = 11 * 686554546.
        QTest::newRow("woman +50") << "755210/0006" << QDate(1975, 2, 10) << female << "";
        // Nine digits carry no check digit: 520315123 leaves 9 when divided by 11 and is still
        // accepted.
        QTest::newRow("nine digits, 1952") << "520315/123" << QDate(1952, 3, 15) << male << "";
        QTest::newRow("nine digits, woman") << "525315123" << QDate(1952, 3, 15) << female << "";
        // The first nine digits, 800101004, leave 10 when divided by 11, which no single digit can
        // express, so 0 stands in. The whole number then leaves 1 and must be accepted all the
        // same.
        QTest::newRow("remainder 10, check digit 0")
            << "800101/0040" << QDate(1980, 1, 1) << male << "";
        QTest::newRow("first ten-digit year") << "540101/0010" << QDate(1954, 1, 1) << male << "";
        // 23 - 20 = 3 for the man and 73 - 70 = 3 for the woman in the next row, both in March.
        QTest::newRow("man +20, 2005") << "052310/0006" << QDate(2005, 3, 10) << male << "";
        QTest::newRow("woman +70, 2005") << "057310/0000" << QDate(2005, 3, 10) << female << "";
        QTest::newRow("spaces around") << " 750210/0001 " << QDate(1975, 2, 10) << male << "";
        QTest::newRow("bad check digit")
            << "750210/0002" << QDate() << male
            << "Rodné číslo nemá správnou kontrolní číslici (není dělitelné 11)";
        QTest::newRow("nine digits from 1954")
            << "750210/123" << QDate() << male
            << "Devítimístné rodné číslo mají jen lidé narození před rokem 1954";
        // Divisible by 11, and 23 - 20 would be a real month, but 95 reads as 1995, so the year
        // alone refuses it.
        QTest::newRow("+20 before 2004") << "952310/0004" << QDate() << male
                                         << "Měsíc zvýšený o 20 nebo 70 se dává až od roku 2004";
        QTest::newRow("30 February")
            << "750230/0003" << QDate() << male << "Rodné číslo neobsahuje platné datum narození";
        QTest::newRow("month 13") << "751310/0001" << QDate() << male
                                  << "Rodné číslo neobsahuje platné datum narození";
        // With ten digits 40 reads as 2040, while 54 above reads as 1954.
        QTest::newRow("born in 2040") << "400101/0002" << QDate() << male
                                      << "Datum narození z rodného čísla je v budoucnosti";
        const QString form = "Rodné číslo má 9 nebo 10 číslic, lomítko smí stát jen za šestou";
        QTest::newRow("letter O for zero") << "75021O/0001" << QDate() << male << form;
        QTest::newRow("slash elsewhere") << "75021/00001" << QDate() << male << form;
        QTest::newRow("eleven digits") << "750210/00011" << QDate() << male << form;
        QTest::newRow("empty") << "" << QDate() << male << form;
    }

    void birthNumbersReadByTheCzechRules()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, birthDate);
        QFETCH(BirthNumberFacts::Sex, sex);
        QFETCH(QString, reason);
        QString given;
        const std::optional<BirthNumberFacts> read = readBirthNumber(typed, today, &given);
        // An invalid date in the row means a refusal is expected, so this one comparison covers
        // both outcomes.
        QCOMPARE(read.has_value(), birthDate.isValid());
        QCOMPARE(given, reason);
        if (read)
            QCOMPARE(*read, (BirthNumberFacts{birthDate, sex}));
    }

    void doubtfulValuesAreMarkedWithTheirReason_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("weightReason");
        QTest::addColumn<QString>("heightReason");
        QTest::addColumn<QString>("bmi");
        QTest::newRow("plausible") << "80"
                                   << "180"
                                   << ""
                                   << ""
                                   << "24,7";
        // A decimal comma and a unit, with or without a space, are accepted: 80.5 / 1.8² = 24.85,
        // shown as 24,8.
        QTest::newRow("comma and units") << "80,5 kg"
                                         << "180cm"
                                         << ""
                                         << ""
                                         << "24,8";
        // An empty field is not doubtful, as nothing has been claimed; there is just no index to
        // compute.
        QTest::newRow("not asked") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("grams for kilograms")
            << "8000"
            << "180"
            << "Hmotnost 8000 kg je nepravděpodobná (čekáno 0,3 až 400 kg)"
            << ""
            << "";
        // The comma is read as a decimal point, so 1.8 falls below the 20 cm limit. A doubtful
        // height also leaves the index empty, though the weight is fine.
        QTest::newRow("metres for centimetres")
            << "80"
            << "1,8"
            << ""
            << "Výška 1,8 cm je nepravděpodobná (čekáno 20 až 250 cm)"
            << "";
        QTest::newRow("no number") << "asi 80"
                                   << "180"
                                   << "Hmotnost není číslo v kg"
                                   << ""
                                   << "";
    }

    void doubtfulValuesAreMarkedWithTheirReason()
    {
        QFETCH(QString, weight);
        QFETCH(QString, height);
        QFETCH(QString, weightReason);
        QFETCH(QString, heightReason);
        QFETCH(QString, bmi);
        QString given;
        QCOMPARE(plausibleWeight(weight, &given), weightReason.isEmpty());
        QCOMPARE(given, weightReason);
        // Emptied so that a reason left by the weight cannot pass for one given by the height.
        given.clear();
        QCOMPARE(plausibleHeight(height, &given), heightReason.isEmpty());
        QCOMPARE(given, heightReason);
        CaseFacts facts;
        facts.weight = weight;
        facts.height = height;
        QCOMPARE(bodyMassIndexText(facts), bmi);
    }

    // Both sources are set in the second half, and the birth number wins: the date becomes 10
    // February 1975 although 1.2.1980 is still in birthDate. The patient line likewise changes
    // from the typed date to the number.
    void aBirthDateIsTypedOnlyWithoutABirthNumber()
    {
        CaseFacts facts;
        facts.birthDate = "1.2.1980";
        QCOMPARE(caseBirthDate(facts, today), QDate(1980, 2, 1));
        QCOMPARE(casePatientLine(facts), QString("nar. 1.2.1980"));
        facts.birthNumber = "755210/0006";
        facts.patientName = "Nováková Jana";
        QCOMPARE(caseBirthDate(facts, today), QDate(1975, 2, 10));
        QCOMPARE(casePatientLine(facts), QString("Nováková Jana, RČ 755210/0006"));
        QString reason;
        // A day that does not exist gets the same reason as a wrong format.
        QVERIFY(!plausibleBirthDate("31.2.1980", today, &reason));
        QCOMPARE(reason, QString("Datum narození pište jako den.měsíc.rok (1.2.1980)"));
        QVERIFY(!plausibleBirthDate("1.1.2027", today, &reason));
        QCOMPARE(reason, QString("Datum narození je v budoucnosti"));
    }

    void textsAreKeptCleanAndCut()
    {
        QString reason;
        // The line break becomes a space, while the control character at the end leaves no
        // trailing space behind.
        QCOMPARE(cleanCaseText("Novák\nJan\x01", 200, &reason), QString("Novák Jan"));
        QCOMPARE(reason, QString("Řídicí znaky (i konce řádků) byly nahrazeny mezerami"));
        const QString paste(10000, 'x');
        QCOMPARE(cleanCaseText(paste, 2000, &reason).size(), 2000);
        QCOMPARE(reason, QString("Text byl zkrácen na 2000 znaků"));
        // The reason still holds the text of the cut above, so this shows that clean input empties
        // it.
        QCOMPARE(cleanCaseText("Novák Jan", 200, &reason), QString("Novák Jan"));
        QVERIFY(reason.isEmpty());
    }

    // The case and the fluid losses are read back as written; a damaged case costs no other fact,
    // and a supplement without a case (as every one before) reads as before.
    void theCaseTravelsInTheSupplement()
    {
        const QByteArray recordBytes = "record";
        RecordSupplement supplement;
        supplement.recordFileName = "x.csv";
        // The hash is taken from the same bytes that are later passed to readSupplement, so record
        // and supplement belong together.
        supplement.recordSha256 = recordSha256Of(recordBytes);
        supplement.caseFacts.patientName = "Novák Jan";
        supplement.caseFacts.birthNumber = "750210/0001";
        supplement.caseFacts.allergies = CaseFacts::noAllergies;
        supplement.caseFacts.airway = "tracheální rourka";
        supplement.caseFacts.tubeSize = "7,5";
        supplement.caseFacts.cormackLehane = "II";
        const QDateTime at(QDate(2026, 12, 16), QTime(10, 0), Qt::OffsetFromUTC, 3600);
        supplement.runs = {{0, at}};
        // A loss without a typed text; the amount is the last value, in ml.
        supplement.events = {{"Krevní ztráta", "", {0, at}, std::nullopt, 350.0}};
        QString reason;
        const QByteArray bytes = writeSupplement(supplement);
        std::optional<RecordSupplement> read = readSupplement(bytes, recordBytes, 1, &reason);
        QVERIFY2(read, qPrintable(reason));
        QCOMPARE(*read, supplement);

        QJsonObject object = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(object.value("case").toObject().value("patientName").toString(),
                 QString("Novák Jan"));
        // A number where text belongs reads as an empty name, and the line break is cleaned on
        // reading too. "x y" is no valid birth number, yet it is kept, because reading cleans the
        // text without judging it.
        object.insert("case", QJsonObject{{"patientName", 42}, {"birthNumber", "x\ny"}});
        read = readSupplement(QJsonDocument(object).toJson(), recordBytes, 1, &reason);
        QVERIFY2(read, qPrintable(reason));
        QCOMPARE(read->events, supplement.events);
        QCOMPARE(read->caseFacts.patientName, QString());
        QCOMPARE(read->caseFacts.birthNumber, QString("x y"));

        // A case with nothing filled in must leave no "case" key at all.
        supplement.caseFacts = CaseFacts();
        QVERIFY(!writeSupplement(supplement).contains("\"case\""));
    }
};

// No widgets are used, so the tests run without a display.
QTEST_GUILESS_MAIN(CaseFactsTest)
#include "tst_casefacts.moc"
