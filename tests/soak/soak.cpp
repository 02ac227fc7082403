// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "tests/soak/soak.h"

#include "record/recordreader.h"
#include "record/recordsupplement.h"
#include "recording/mainBase.h"
#include "tests/soak/exportwriter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTableWidget>
#include <QTimer>
#include <qcustomplot.h>

#include <array>
#include <optional>
#include <random>

namespace {

const QStringList ventilation{"SIMV, PC", "25", "450", "12", "1:2", "5", "1"};

// What an anaesthetist may type into a log cell, the awkward ones included.
const QStringList typedTexts{
    "Ringer", "500 ml", "0,5",   "Fyziologický roztok", "Hartmann \"B\"", "", "2\r\n3",
    "μg",     "Unit",   "12 ml", "Infusion,Dosage"};

// The label of a recording time, worked out here on its own: minutes and seconds in the hour.
QString expectedLabel(qint64 seconds)
{
    return QString("%1:%2")
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

struct InfusionRow
{
    std::optional<QString> name, amount, stamp;
};

struct DrugRow
{
    int unit = 0;
    int drug = 0;
    std::optional<QString> amount, stamp;
};

QComboBox* selector(QTableWidget* table, int row, int column)
{
    return qobject_cast<QComboBox*>(table->cellWidget(row, column));
}

void typeInto(QTableWidget* table, int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = table->item(row, column))
        item->setText(text);
    else
        table->setItem(row, column, new QTableWidgetItem(text));
}

QString firstDifference(const OperationRecord& read, const OperationRecord& expected)
{
    if (read.ventilation != expected.ventilation)
        return "ventilation settings differ";
    if (read.timeLabels != expected.timeLabels)
        return QString("time labels differ (%1 read, %2 expected)")
            .arg(read.timeLabels.size())
            .arg(expected.timeLabels.size());
    const std::array<std::pair<const char*, QVector<int> OperationRecord::*>, 5> series{
        {{"HR", &OperationRecord::HR},
         {"SYS", &OperationRecord::SYS},
         {"DIA", &OperationRecord::DIA},
         {"SpO2", &OperationRecord::SpO2},
         {"ETCO2", &OperationRecord::ETCO2}}};
    for (const auto& [name, member] : series) {
        if (read.*member != expected.*member)
            return QString("%1 series differs").arg(name);
    }
    if (read.infusions != expected.infusions)
        return QString("infusion rows differ (%1 read, %2 expected)")
            .arg(read.infusions.size())
            .arg(expected.infusions.size());
    if (read.drugs != expected.drugs)
        return QString("drug rows differ (%1 read, %2 expected)")
            .arg(read.drugs.size())
            .arg(expected.drugs.size());
    return QString();
}

class Soak
{
public:
    explicit Soak(const SoakOptions& options)
        : options(options), feed(options.seed), user(options.seed ^ 0x9e3779b9u),
          exportFolder(QDir(options.workingDirectory).filePath("Export"))
    {}

    SoakFigures run()
    {
        ui.setupUi(&window, ventilation.last(), ventilation);
        ui.reportExportFailure = [this](const QString& reason) {
            check(false, "the export is saved: " + reason);
        };
        labels << expectedLabel(0);
        for (QVector<int>& values : series)
            values << 0;
        held = nextVersion().reading;
        ui.Start_clicked();
        if (!check(ui.timer && ui.timer->isActive(), "the first Start runs the loop"))
            return figures;
        while (figures.ticks < options.ticks && tick() && act()) {
        }
        if (figures.failure.isEmpty())
            sameAsWindow();
        return figures;
    }

private:
    bool check(bool holds, const QString& what)
    {
        ++figures.invariantsChecked;
        if (!holds && figures.failure.isEmpty())
            figures.failure =
                QString("tick %1 (seed %2): %3").arg(figures.ticks).arg(options.seed).arg(what);
        return holds;
    }

    bool chance(int oneIn) { return std::uniform_int_distribution<int>(1, oneIn)(user) == 1; }
    int number(int from, int to) { return std::uniform_int_distribution<int>(from, to)(user); }

    MonitorRead nextVersion()
    {
        const MonitorRead read = feed.writeNext(QDir::current().filePath("AS3DataExport.csv"));
        ++figures.monitorVersions[feed.lastKind()];
        return read;
    }

    bool holds(const MonitorReading& reading) const
    {
        return ui.HR == reading.HR && ui.SYS == reading.SYS && ui.DIA == reading.DIA &&
               ui.SpO2 == reading.SpO2 && ui.ETCO2 == reading.ETCO2;
    }

    bool tick()
    {
        const MonitorRead next = nextVersion();
        ui.update_plot_data();
        ++figures.ticks;
        labels << expectedLabel(figures.ticks);
        const int values[] = {held.HR, held.SYS, held.DIA, held.SpO2, held.ETCO2};
        for (int s = 0; s < 5; ++s)
            series[s] << values[s];
        held = next.reading;

        const int n = labels.size();
        const QVector<int>* const windowSeries[] = {&ui.HR_data, &ui.SYS_data, &ui.DIA_data,
                                                    &ui.SPo2_data, &ui.ETCO2_data};
        bool sameLength = ui.time_short.size() == n && ui.time_long.size() == n;
        bool sameSample = ui.time_short.last() == labels.last();
        for (int s = 0; s < 5; ++s) {
            sameLength = sameLength && windowSeries[s]->size() == n;
            sameSample = sameSample && windowSeries[s]->last() == series[s].last();
        }
        bool curvesWhole = true;
        for (const QCPGraph* curve :
             {ui.HR_line, ui.SYS_line, ui.DIA_line, ui.SpO2_line, ui.ETCO2_line})
            curvesWhole = curvesWhole && curve->dataCount() == n;
        if (!check(sameLength, "the five series and the labels have one length") ||
            !check(sameSample, "the tick appends the reading held before it") ||
            !check(curvesWhole, "every curve holds every sample") ||
            !check(holds(held), "the tick's read is held for the next tick") ||
            !check(ui.timer->isActive() == !next.headerOnly,
                   "only a header-only export pauses the loop"))
            return false;
        if (!next.headerOnly)
            return true;
        ++figures.pauses;
        return resume();
    }

    // Presses Start, as a user would, until the monitor export holds a measurement again.
    bool resume()
    {
        for (int press = 0; press < 1000; ++press) {
            const MonitorRead read = nextVersion();
            ui.Start_clicked();
            ++figures.resumes;
            held = read.reading;
            if (!check(holds(held), "a resume's read replaces the held reading") ||
                !check(ui.timer->isActive() == !read.headerOnly,
                       "a resume runs the loop unless the export holds only its header"))
                return false;
            if (!read.headerOnly)
                return true;
        }
        return check(false, "the loop resumes once the export holds a measurement");
    }

    // What the user does between two ticks, now and then.
    bool act()
    {
        if (chance(8))
            editLog();
        if (chance(500)) {
            // Start while running takes a fresh reading and adds no sample.
            const MonitorRead read = nextVersion();
            ui.Start_clicked();
            held = read.reading;
            if (!check(holds(held), "Start while running replaces the held reading"))
                return false;
            if (read.headerOnly) {
                ++figures.pauses;
                if (!check(!ui.timer->isActive(), "a header-only read at Start pauses") ||
                    !resume())
                    return false;
            }
        }
        if (chance(500)) {
            ui.Stop_clicked();
            ++figures.pauses;
            if (!check(!ui.timer->isActive(), "Stop pauses") || !resume())
                return false;
        }
        if (figures.ticks % options.exportEvery == 0)
            return exportAndReadBack() && resume();
        return true;
    }

    void editLog()
    {
        ++figures.logEdits;
        // Users fill the top rows, now and then one further down.
        const int row = number(0, chance(5) ? ui.table_row - 1 : 9);
        const QString text = typedTexts[number(0, typedTexts.size() - 1)];
        if (chance(2)) {
            InfusionRow& model = infusions[row];
            const int column = number(0, 1);
            ui.Table_1->setCurrentCell(row, column);
            model.stamp = model.stamp.value_or(labels.last());
            typeInto(ui.Table_1, row, column, text);
            (column == 0 ? model.name : model.amount) = text;
            check(ui.Table_1->item(row, 2) && ui.Table_1->item(row, 2)->text() == *model.stamp,
                  "an infusion row keeps the stamp of its first visit");
            return;
        }
        DrugRow& model = drugs[row];
        ui.Table_2->setCurrentCell(row, 2);
        model.stamp = model.stamp.value_or(labels.last());
        switch (number(0, 2)) {
        case 0:
            model.unit = number(0, selector(ui.Table_2, row, 0)->count() - 1);
            selector(ui.Table_2, row, 0)->setCurrentIndex(model.unit);
            break;
        case 1:
            model.drug = number(0, selector(ui.Table_2, row, 1)->count() - 1);
            selector(ui.Table_2, row, 1)->setCurrentIndex(model.drug);
            break;
        default:
            typeInto(ui.Table_2, row, 2, text);
            model.amount = text;
        }
        check(ui.Table_2->item(row, 3) && ui.Table_2->item(row, 3)->text() == *model.stamp,
              "a drug row keeps the stamp of its first visit");
    }

    OperationRecord expectedRecord() const
    {
        OperationRecord record;
        record.ventilation = ventilation;
        record.timeLabels = labels;
        record.HR = series[0];
        record.SYS = series[1];
        record.DIA = series[2];
        record.SpO2 = series[3];
        record.ETCO2 = series[4];
        for (const InfusionRow& row : infusions) {
            if (row.name && row.amount)
                record.infusions << QStringList{*row.name, *row.amount, row.stamp.value_or("")};
        }
        for (int r = 0; r < ui.table_row; ++r) {
            const DrugRow& row = drugs[r];
            if (row.amount)
                record.drugs << QStringList{selector(ui.Table_2, r, 0)->itemText(row.unit),
                                            selector(ui.Table_2, r, 1)->itemText(row.drug),
                                            *row.amount, row.stamp.value_or("")};
        }
        return record;
    }

    bool exportAndReadBack()
    {
        QDir folder(exportFolder);
        for (const QString& name : folder.entryList(QDir::Files))
            folder.remove(name);
        ui.Export_clicked();
        ++figures.exports;
        ++figures.pauses;
        const QStringList written = folder.entryList({"*.csv"}, QDir::Files);
        const QStringList supplements = folder.entryList({"*.json"}, QDir::Files);
        if (!check(!ui.timer->isActive(), "Export pauses") ||
            !check(written.size() == 1 && supplements.size() == 1,
                   "Export writes one record and its supplement"))
            return false;
        const QString path = folder.filePath(written[0]);
        const std::optional<OperationRecord> read = readRecordFile(path);
        if (!check(read.has_value(), "the export reads back as a record"))
            return false;
        QFile record(path);
        QString refusal = "the record cannot be read again";
        const bool belongs =
            record.open(QIODevice::ReadOnly) &&
            readSupplementFor(path, record.readAll(), read->timeLabels.size(), &refusal);
        if (!check(belongs, "the supplement belongs to the record: " + refusal))
            return false;
        const QString difference = firstDifference(*read, expectedRecord());
        return check(difference.isEmpty(), "the export reads back as recorded: " + difference) &&
               sameAsWindow();
    }

    bool sameAsWindow()
    {
        return check(ui.vent == ventilation && ui.time_short == labels && ui.HR_data == series[0] &&
                         ui.SYS_data == series[1] && ui.DIA_data == series[2] &&
                         ui.SPo2_data == series[3] && ui.ETCO2_data == series[4],
                     "the window holds the whole recording");
    }

    const SoakOptions options;
    ExportWriter feed;
    std::mt19937 user;
    const QString exportFolder;
    SoakFigures figures;

    QMainWindow window;
    Ui_MainWindow ui;
    QStringList labels;
    std::array<QVector<int>, 5> series; // HR, SYS, DIA, SpO2, ETCO2
    MonitorReading held;
    std::array<InfusionRow, 50> infusions;
    std::array<DrugRow, 50> drugs;
};

} // namespace

SoakFigures runSoak(const SoakOptions& options)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(options.workingDirectory);
    const SoakFigures figures = Soak(options).run();
    QDir::setCurrent(before);
    return figures;
}
