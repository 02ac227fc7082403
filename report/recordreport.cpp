// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "report/recordreport.h"

#include "charts/recordmarks.h"
#include "record/dosetotals.h"
#include "record/drugmarks.h"
#include "record/fluidbalance.h"
#include "record/recordclock.h"
#include "record/recordreading.h"
#include "record/recordsummary.h"
#include "record/valuetable.h"
#include "report/reportfont.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QTextLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <limits>

namespace {

// The page inside the margins of reportPageLayout, in the report's units of 96 to the inch.
constexpr double pixelsPerMm = 96 / 25.4;
constexpr double pageWidth = 277 * pixelsPerMm;
constexpr double pageHeight = 190 * pixelsPerMm;

constexpr double chartBandHeight = 160; // the header above the charts, the same on every page
constexpr double logBandHeight = 60;
constexpr double footerHeight = 18;
constexpr double gap = 8;
constexpr double headerColumnWidth = 560; // the record's description; the lines to fill in follow
constexpr double fillInLeft = 600;
constexpr double fillInSpacing = 28;
constexpr double cellPaddingX = 4;
constexpr double cellPaddingY = 2;
constexpr double tableGap = 16;       // between two tables in a column of the summary
constexpr double columnGap = 3 * gap; // between the columns of log and summary pages
constexpr int summaryColumnsPerPage = 3;
constexpr double signatureHeight = 36; // the lines for the signature at the foot of the last page

const QColor headingFill(232, 232, 232);
const QColor ruleColour(150, 150, 150);

// A typed text as it prints: a line break of any kind starts a new line.
QString printable(QString text)
{
    text.replace("\r\n", QChar(QChar::LineSeparator));
    text.replace('\r', QChar(QChar::LineSeparator));
    text.replace('\n', QChar(QChar::LineSeparator));
    return text;
}

// Lines of the width, broken between words or, for a word longer than a line, anywhere. Text is
// measured and drawn through the same layout, so what was measured is what prints.
double layOut(QTextLayout& layout, double width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

double textHeight(const QString& text, const QFont& font, double width)
{
    QTextLayout layout(printable(text), font);
    return layOut(layout, width);
}

double textWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Draws the text wrapped to the width from its top-left corner; returns its height.
double drawText(QPainter& painter, const QPointF& at, const QString& text, const QFont& font,
                double width)
{
    QTextLayout layout(printable(text), font);
    const double height = layOut(layout, width);
    layout.draw(&painter, at);
    return height;
}

// "Label: value", the value wrapped beside its label; returns the height taken.
double drawField(QPainter& painter, const QPointF& at, const QString& label, const QString& value,
                 double width)
{
    const QFont labelFont = reportFont(12, true);
    const QString caption = label + ':';
    const double valueLeft = textWidth(caption, labelFont) + 5;
    const double labelHeight = drawText(painter, at, caption, labelFont, valueLeft);
    const double valueHeight =
        drawText(painter, at + QPointF(valueLeft, 0), value, reportFont(12), width - valueLeft);
    return std::max(labelHeight, valueHeight);
}

// Lines to fill in by hand side by side over the width, one for each label; a fact the record
// knows stands in its line's place, cut to the room.
void drawFillInLine(QPainter& painter, const QPointF& at, double width, const FillInLine& items)
{
    const QFont font = reportFont(12, true);
    const QFont valueFont = reportFont(12);
    const double baseline = at.y() + QFontMetricsF(font).ascent() + 3;
    const double share = width / items.size();
    for (int i = 0; i < items.size(); ++i) {
        const QString caption = items[i].label + ':';
        const double left = at.x() + i * share;
        const double right = left + share - (i + 1 < items.size() ? 3 * gap : 0);
        const double valueLeft = left + textWidth(caption, font) + 6;
        painter.setPen(Qt::black);
        drawText(painter, QPointF(left, at.y()), caption, font, share);
        if (!items[i].value.isEmpty()) {
            const QString value = QFontMetricsF(valueFont).elidedText(
                printable(items[i].value), Qt::ElideRight, right - valueLeft);
            drawText(painter, QPointF(valueLeft, at.y()), value, valueFont, right - valueLeft);
            continue;
        }
        painter.setPen(QPen(Qt::black, 0.7));
        painter.drawLine(QPointF(valueLeft, baseline), QPointF(right, baseline));
    }
}

// The lines to fill in by hand, one below the other from the top of the page's right part.
void drawFillInLines(QPainter& painter, const QVector<FillInLine>& lines)
{
    for (int i = 0; i < lines.size(); ++i)
        drawFillInLine(painter, QPointF(fillInLeft, 6 + i * fillInSpacing), pageWidth - fillInLeft,
                       lines[i]);
}

double drawTitle(QPainter& painter, const QString& title)
{
    return drawText(painter, QPointF(0, 0), title, reportFont(22, true), headerColumnWidth) + 8;
}

// The head of a page after the charts: its title, the record's file name and the patient's lines.
void drawHead(QPainter& painter, const QString& title, const QString& fileName,
              const QVector<FillInLine>& patientLines)
{
    const double top = drawTitle(painter, title);
    drawField(painter, QPointF(0, top), "Soubor", fileName, headerColumnWidth);
    drawFillInLines(painter, patientLines);
}

// The six settings under their captions. Values too long for the room print smaller; only what
// does not fit even then is cut at the room's foot.
void drawVentilation(QPainter& painter, const QRectF& room, const QStringList& ventilation)
{
    const QStringList& captions = ventilationCaptions();
    const double columnWidth = room.width() / captions.size();
    const double textWidth = columnWidth - 2 * cellPaddingX;
    const QFont captionFont = reportFont(11, true);
    const double captionHeight = textHeight(captions[0], captionFont, textWidth) + 2 * cellPaddingY;
    QFont valueFont;
    double valueHeight = 0;
    for (int pixels = 11; pixels >= 7; --pixels) {
        valueFont = reportFont(pixels);
        valueHeight = 0;
        for (int i = 0; i < captions.size(); ++i)
            valueHeight =
                std::max(valueHeight, textHeight(ventilation.value(i), valueFont, textWidth));
        if (captionHeight + valueHeight + 2 * cellPaddingY <= room.height())
            break;
    }
    const double height = std::min(room.height(), captionHeight + valueHeight + 2 * cellPaddingY);
    const QRectF table(room.topLeft(), QSizeF(room.width(), height));

    painter.save();
    painter.setClipRect(table);
    painter.fillRect(QRectF(table.topLeft(), QSizeF(table.width(), captionHeight)), headingFill);
    painter.setPen(Qt::black);
    for (int i = 0; i < captions.size(); ++i) {
        const QPointF cell =
            table.topLeft() + QPointF(i * columnWidth + cellPaddingX, cellPaddingY);
        drawText(painter, cell, captions[i], captionFont, textWidth);
        drawText(painter, cell + QPointF(0, captionHeight), ventilation.value(i), valueFont,
                 textWidth);
    }
    painter.restore();
    painter.setPen(QPen(ruleColour, 0.7));
    painter.drawRect(table);
    painter.drawLine(QPointF(table.left(), table.top() + captionHeight),
                     QPointF(table.right(), table.top() + captionHeight));
    for (int i = 1; i < captions.size(); ++i)
        painter.drawLine(QPointF(table.left() + i * columnWidth, table.top()),
                         QPointF(table.left() + i * columnWidth, table.bottom()));
}

void drawFooter(QPainter& painter, const QString& fileName, const QString& middle, int page,
                int pages)
{
    const QFont font = reportFont(10);
    const double top = pageHeight - footerHeight + 5;
    painter.setPen(QPen(ruleColour, 0.7));
    painter.drawLine(QPointF(0, top - 3), QPointF(pageWidth, top - 3));
    painter.setPen(Qt::black);
    drawText(painter, QPointF(0, top), fileName, font, pageWidth * 0.4);
    drawText(painter, QPointF(pageWidth * 0.4, top), middle, font, pageWidth * 0.4);
    const QString number = QString("Strana %1 z %2").arg(page + 1).arg(pages);
    const double numberWidth = textWidth(number, font) + 1;
    drawText(painter, QPointF(pageWidth - numberWidth, top), number, font, numberWidth);
}

// --- Log tables ----------------------------------------------------------------------------------

QFont cellFont()
{
    return reportFont(11);
}

QFont headerFont()
{
    return reportFont(11, true);
}

QFont tableTitleFont()
{
    return reportFont(14, true);
}

QFont noteFont()
{
    return reportFont(10);
}

const QString noRows = "Žádné záznamy";

QVector<double> columnWidths(const QVector<double>& shares, double width)
{
    QVector<double> widths;
    for (const double share : shares)
        widths.append(share * width);
    return widths;
}

// The widths of a row's cells: the columns', except that the last cell of a row with fewer cells
// than columns spans the columns left.
QVector<double> cellWidths(const QStringList& cells, const QVector<double>& widths)
{
    if (cells.isEmpty() || cells.size() >= widths.size())
        return widths;
    QVector<double> spanned = widths.mid(0, cells.size());
    for (int column = int(cells.size()); column < widths.size(); ++column)
        spanned.last() += widths[column];
    return spanned;
}

double rowHeight(const QStringList& cells, const QVector<double>& columns, const QFont& font)
{
    const QVector<double> widths = cellWidths(cells, columns);
    double height = 0;
    for (int column = 0; column < widths.size(); ++column)
        height = std::max(height,
                          textHeight(cells.value(column), font, widths[column] - 2 * cellPaddingX));
    return height + 2 * cellPaddingY;
}

double tableTitleHeight()
{
    return QFontMetricsF(tableTitleFont()).height() + 4;
}

double noteHeight(const PrintedTable& table, double width)
{
    return table.note.isEmpty() ? 0 : textHeight(table.note, noteFont(), width) + 2;
}

double noRowsHeight()
{
    return QFontMetricsF(cellFont()).height() + 2 * cellPaddingY;
}

// The heights of a table's parts at a width, measured once.
struct MeasuredTable
{
    MeasuredTable(const PrintedTable& table, double width)
    {
        const QVector<double> widths = columnWidths(table.columnShares, width);
        head = tableTitleHeight() + noteHeight(table, width) +
               rowHeight(table.headers, widths, headerFont());
        for (const QStringList& row : table.rows)
            rows.append(rowHeight(row, widths, cellFont()));
    }
    // The rows [first, end) under the title and headings; an empty table says it has no rows.
    double height(int first, int end) const
    {
        double height = head + (rows.isEmpty() ? noRowsHeight() : 0);
        for (int row = first; row < end; ++row)
            height += rows[row];
        return height;
    }

    double head = 0;
    QVector<double> rows;
};

// Lays the tables out one after another down columns of the height, a table going on at the top
// of the next column where one is full, under its title and headings again. A row never splits,
// and a table starts only where its first row fits under its headings.
QVector<QVector<TableSlice>> flowIntoColumns(const QVector<MeasuredTable>& tables, double height)
{
    QVector<QVector<TableSlice>> columns(1);
    double used = 0;
    for (int t = 0; t < tables.size(); ++t) {
        const MeasuredTable& table = tables[t];
        int row = 0;
        for (;;) {
            const double lead = (used > 0 ? tableGap : 0) + table.head;
            const double firstRow = table.rows.isEmpty() ? noRowsHeight() : table.rows[row];
            if (used > 0 && used + lead + firstRow > height) {
                columns.append(QVector<TableSlice>());
                used = 0;
                continue;
            }
            used += lead + (table.rows.isEmpty() ? noRowsHeight() : 0);
            const int first = row;
            while (row < table.rows.size() && (row == first || used + table.rows[row] <= height))
                used += table.rows[row++];
            columns.last().append({t, first, row});
            if (row == table.rows.size())
                break;
            columns.append(QVector<TableSlice>());
            used = 0;
        }
    }
    return columns;
}

// The columns of as few pages as the tables need, the rows shared evenly among them when they
// need more than one page, so that the last is not left nearly empty.
QVector<QVector<TableSlice>> summaryLayout(const QVector<MeasuredTable>& tables, double height)
{
    QVector<QVector<TableSlice>> columns = flowIntoColumns(tables, height);
    const int pages = (columns.size() + summaryColumnsPerPage - 1) / summaryColumnsPerPage;
    if (pages <= 1)
        return columns;
    // The lowest column height that still needs no more pages, to a pixel.
    double lowest = 0;
    double highest = height;
    while (highest - lowest > 1) {
        const double middle = (lowest + highest) / 2;
        if (flowIntoColumns(tables, middle).size() <= pages * summaryColumnsPerPage)
            highest = middle;
        else
            lowest = middle;
    }
    return flowIntoColumns(tables, highest);
}

void drawRow(QPainter& painter, const QStringList& cells, const QVector<double>& columns,
             const QFont& font, const QRectF& row, bool heading)
{
    const QVector<double> widths = cellWidths(cells, columns);
    if (heading)
        painter.fillRect(row, headingFill);
    painter.setPen(Qt::black);
    double left = row.left();
    for (int column = 0; column < widths.size(); ++column) {
        drawText(painter, QPointF(left + cellPaddingX, row.top() + cellPaddingY),
                 cells.value(column), font, widths[column] - 2 * cellPaddingX);
        left += widths[column];
    }
    painter.setPen(QPen(ruleColour, 0.7));
    painter.drawRect(row);
    left = row.left();
    for (int column = 0; column + 1 < widths.size(); ++column) {
        left += widths[column];
        painter.drawLine(QPointF(left, row.top()), QPointF(left, row.bottom()));
    }
}

// The rows [first, end) under the table's title, "(pokračování)" after it when earlier rows went
// before, and its headings, from the top-left corner over the width; returns the height taken.
double drawTable(QPainter& painter, const PrintedTable& table, int first, int end,
                 const QPointF& at, double width)
{
    painter.setPen(Qt::black);
    const QString title = first == 0 ? table.title : table.title + " (pokračování)";
    drawText(painter, at, title, tableTitleFont(), width);
    const QVector<double> widths = columnWidths(table.columnShares, width);
    double top = at.y() + tableTitleHeight();
    if (!table.note.isEmpty()) {
        drawText(painter, QPointF(at.x(), top), table.note, noteFont(), width);
        top += noteHeight(table, width);
    }
    const auto addRow = [&](const QStringList& cells, const QFont& font, bool heading) {
        const double height = rowHeight(cells, widths, font);
        drawRow(painter, cells, widths, font, QRectF(at.x(), top, width, height), heading);
        top += height;
    };
    addRow(table.headers, headerFont(), true);
    QFont struck = cellFont();
    struck.setStrikeOut(true);
    for (int row = first; row < end; ++row)
        addRow(table.rows[row], table.struckRows.contains(row) ? struck : cellFont(), false);
    if (table.rows.isEmpty()) {
        painter.setPen(Qt::black);
        drawText(painter, QPointF(at.x() + cellPaddingX, top + cellPaddingY), noRows, cellFont(),
                 width);
        top += noRowsHeight();
    }
    return top - at.y();
}

// The slices of the tables down the area, one under the other.
void drawSlices(QPainter& painter, const QVector<PrintedTable>& tables,
                const QVector<TableSlice>& slices, const QRectF& area)
{
    double top = area.top();
    for (const TableSlice& slice : slices) {
        top += top > area.top() ? tableGap : 0;
        top += drawTable(painter, tables[slice.table], slice.first, slice.end,
                         QPointF(area.left(), top), area.width());
    }
}

// The height the slices take, one under the other.
double slicesHeight(const QVector<MeasuredTable>& tables, const QVector<TableSlice>& slices)
{
    double height = 0;
    for (int i = 0; i < slices.size(); ++i)
        height +=
            (i > 0 ? tableGap : 0) + tables[slices[i].table].height(slices[i].first, slices[i].end);
    return height;
}

// The room under the page's head, over the whole width.
QRectF bodyArea()
{
    return QRectF(0, logBandHeight + gap, pageWidth,
                  pageHeight - footerHeight - gap - logBandHeight - gap);
}

// One of the columns of the page's body, the given number of them standing side by side.
QRectF bodyColumn(int column, int columns)
{
    const QRectF body = bodyArea();
    const double width = (body.width() - (columns - 1) * columnGap) / columns;
    return QRectF(body.left() + column * (width + columnGap), body.top(), width, body.height());
}

// A missing value, 0 in the record, prints as a dash: 0 would read as a cardiac arrest.
QString valueText(int value)
{
    return value == 0 ? QString("–") : QString::number(value);
}

// The mark of a value marked as an artefact, and the line of the table's legend that explains it.
const QString artefactSign = QStringLiteral("†");
QString artefactLegend()
{
    return artefactSign + " artefakt: hodnota označená anesteziologem jako artefakt, v souboru "
                          "záznamu ponechána beze změny";
}

// An artefact mark as the lists print it among their rows: the signs, the reason, who marked it
// and when, and who withdrew it and when.
QString artefactMarkText(const ArtefactMark& mark, int utcOffsetSeconds)
{
    QString text = artefactSign + " artefakt " + artefactSignsText(mark.signs) + ": " +
                   mark.reason + " (označil " + mark.markedBy + ' ' +
                   clockText(mark.markedAt, utcOffsetSeconds);
    if (mark.withdrawn)
        text += "; označení zrušil " + mark.withdrawn->by + ' ' +
                clockText(mark.withdrawn->clockTime, utcOffsetSeconds);
    return text + ')';
}

// The marks of values taken while the monitor's feed had failed, "*", "**", …, one for each state
// in the order the table first meets it.
class FeedFailureMarks
{
public:
    QString markOf(FeedState state)
    {
        int index = states.indexOf(state);
        if (index < 0) {
            states.append(state);
            index = states.size() - 1;
        }
        return QString(index + 1, '*');
    }
    // A line for each mark: "* Monitor neposílal nová data – opakuje se poslední hodnota".
    QString legend() const
    {
        QStringList lines;
        for (int i = 0; i < states.size(); ++i)
            lines << QString(i + 1, '*') + ' ' + feedStateText(states[i]);
        return lines.join('\n');
    }

private:
    QVector<FeedState> states;
};

// A pause between two runs or a spell of the monitor's failed feed, as the table of values and the
// events list it among their rows: where it begins in recording time, when by the clock, and what
// it was, its clock times first, so that they stay on the row's first line ("09:25–09:42 pauza
// 17 min").
struct RecordBreak
{
    qint64 seconds = 0;
    QDateTime from;
    QString text;
};

// The record's pauses and failed-feed spells in the order of their recording time, a pause before
// a spell that begins with the run after it.
QVector<RecordBreak> recordBreaks(const RecordSupplement& supplement)
{
    const int period = std::max(1, supplement.refreshPeriodSeconds);
    const auto span = [&supplement](const QDateTime& from, const QDateTime& to) {
        return clockText(from, supplement.utcOffsetSeconds) + "–" +
               clockText(to, supplement.utcOffsetSeconds);
    };
    QVector<RecordBreak> breaks;
    for (const RecordingPause& pause : recordingPauses(supplement)) {
        const QDateTime resumed = clockTimeAt(supplement, pause.seconds);
        const QDateTime stopped = resumed.addSecs(-pause.pauseSeconds);
        breaks.append({pause.seconds, stopped, span(stopped, resumed) + ' ' + pauseText(pause)});
    }
    for (const FeedFailure& failure : supplement.feedFailures) {
        const qint64 seconds = qint64(failure.first) * period;
        const QDateTime from = clockTimeAt(supplement, seconds);
        const QDateTime to = clockTimeAt(supplement, qint64(failure.last) * period).addSecs(period);
        breaks.append({seconds, from, span(from, to) + ' ' + feedStateText(failure.state)});
    }
    for (const ArtefactMark& mark : supplement.artefacts) {
        const qint64 seconds = qint64(mark.firstSample) * period;
        const QDateTime from = clockTimeAt(supplement, seconds);
        const QDateTime to = clockTimeAt(supplement, qint64(mark.lastSample) * period);
        breaks.append({seconds, from,
                       span(from, to) + ' ' + artefactMarkText(mark, supplement.utcOffsetSeconds)});
    }
    std::stable_sort(breaks.begin(), breaks.end(), [](const RecordBreak& a, const RecordBreak& b) {
        return a.seconds < b.seconds;
    });
    return breaks;
}

// Moves the breaks that begin at or before seconds into the table, after its rows so far: the
// recording time as the table says it, the clock time, and what the break was over the remaining
// columns.
void appendBreaksUntil(QVector<QStringList>& rows, QVector<RecordBreak>& breaks, qint64 seconds,
                       QString (*recordingTime)(qint64), int utcOffsetSeconds)
{
    while (!breaks.isEmpty() && breaks.first().seconds <= seconds) {
        const RecordBreak& next = breaks.first();
        rows.append(
            {recordingTime(next.seconds), clockText(next.from, utcOffsetSeconds), next.text});
        breaks.removeFirst();
    }
}

// A row of the table of values: the recording time, with the supplement the clock time, then the
// values, each followed by the mark of the feed's state when it had failed.
QStringList valueCells(const VitalValues& values, const RecordSupplement* supplement,
                       FeedFailureMarks& marks)
{
    const auto marked = [&values](VitalSign sign, const QString& text) {
        return values.artefacts.contains(sign) ? text + artefactSign : text;
    };
    const std::optional<int> mean = meanArterialPressure(values.SYS, values.DIA);
    const QString pressures = values.SYS == 0 && values.DIA == 0
                                  ? valueText(0)
                                  : marked(VitalSign::SYS, valueText(values.SYS)) + '/' +
                                        marked(VitalSign::DIA, valueText(values.DIA));
    // A mean of an artefact is one too.
    const bool meanOfArtefact =
        values.artefacts.contains(VitalSign::SYS) || values.artefacts.contains(VitalSign::DIA);
    const QString meanText =
        !mean ? valueText(0) : QString::number(*mean) + (meanOfArtefact ? artefactSign : QString());
    QStringList cells{marked(VitalSign::HR, valueText(values.HR)), pressures, meanText,
                      marked(VitalSign::SpO2, valueText(values.SpO2)),
                      marked(VitalSign::ETCO2, valueText(values.ETCO2))};
    FeedState state = FeedState::Missing;
    if (supplement && supplement->sampleFeedFailed(values.sample, &state)) {
        const QString mark = marks.markOf(state);
        for (QString& cell : cells)
            cell += mark;
    }
    if (supplement)
        cells.prepend(
            clockText(clockTimeAt(*supplement, values.seconds), supplement->utcOffsetSeconds));
    cells.prepend(recordingTimeText(values.seconds));
    return cells;
}

PrintedTable valueTable(const OperationRecord& record, int secondsPerSample,
                        const RecordSupplement* supplement)
{
    PrintedTable table;
    const bool everyMinute =
        valueMarkSeconds(qint64(record.timeLabels.size()) * secondsPerSample) == 60;
    table.title = everyMinute ? "Hodnoty po minutách" : "Hodnoty po 5 minutách";
    table.headers = QStringList{"Čas záznamu", "HR\n/min", "SYS/DIA\nmmHg",
                                "MAP\nmmHg",   "SpO2\n%",  "ETCO2\nmmHg"};
    table.columnShares = {0.2, 0.13, 0.21, 0.15, 0.14, 0.17};
    // Beside the clock time, recording time is short enough to say as the logs say it.
    if (supplement) {
        table.headers[0] = "Čas";
        table.headers.insert(1, "Hodiny");
        table.columnShares = {0.13, 0.16, 0.12, 0.19, 0.11, 0.13, 0.16};
    }
    FeedFailureMarks marks;
    QVector<RecordBreak> breaks = supplement ? recordBreaks(*supplement) : QVector<RecordBreak>();
    const int offset = supplement ? supplement->utcOffsetSeconds : 0;
    const QVector<ArtefactMark> artefacts =
        supplement ? supplement->artefacts : QVector<ArtefactMark>();
    for (const VitalValues& values : valuesAtMarks(record, secondsPerSample, artefacts)) {
        // A break that begins at a mark or before it goes before its row.
        appendBreaksUntil(table.rows, breaks, values.seconds, recordingTimeText, offset);
        table.rows.append(valueCells(values, supplement, marks));
    }
    appendBreaksUntil(table.rows, breaks, std::numeric_limits<qint64>::max(), recordingTimeText,
                      offset);
    table.note = marks.legend();
    if (!artefacts.isEmpty())
        table.note += (table.note.isEmpty() ? "" : "\n") + artefactLegend();
    return table;
}

// "bolus (4:10:10, 12:17)": the doses that were not summed as typed, an empty one as a dash, each
// with its stamp as the logs give it.
QString unsummedText(const Record& record, const QVector<LogEntry>& log, const QVector<int>& rows,
                     int amountColumn)
{
    QStringList doses;
    for (const int row : rows) {
        const QString typed = log[row].fields.value(amountColumn).trimmed();
        const QString stamp = entryStampText(record, log[row]);
        doses << (typed.isEmpty() ? QString("–") : typed) +
                     (stamp.isEmpty() ? QString() : " (" + stamp + ')');
    }
    return doses.join(", ");
}

// The entries of one log that the record file holds, in the order of the window's table: what the
// totals add up, as the file always held them.
QVector<LogEntry> heldEntries(const Record& record, LogEntry::Table table)
{
    QVector<LogEntry> held = logInTableOrder(record.facts.logEntries, table);
    held.erase(std::remove_if(held.begin(), held.end(),
                              [](const LogEntry& entry) { return !entry.inRecord; }),
               held.end());
    return held;
}

// The totals of one log under the title and headings: the name, the sum with its unit ("–" and
// the unit when nothing was summed), the number of doses summed and the doses that were not.
PrintedTable totalTable(const Record& record, LogEntry::Table log, const QString& title,
                        const QStringList& headers)
{
    PrintedTable table;
    table.title = title;
    table.headers = headers;
    table.columnShares = {0.3, 0.22, 0.15, 0.33};
    const QVector<LogEntry> entries = heldEntries(record, log);
    QVector<QStringList> fields;
    QVector<bool> unchosen;
    for (const LogEntry& entry : entries) {
        // A drug or unit nobody chose is a total of its own, which sums nothing.
        QStringList named = entry.fields;
        if (entry.unitNeverChosen)
            named[0] = "jednotka nevybrána";
        if (entry.drugNeverChosen)
            named[1] += " (lék nevybrán)";
        fields.append(named);
        unchosen.append(entry.unitNeverChosen || entry.drugNeverChosen);
    }
    const int amountColumn = LogEntry::fieldCount(log) - 1;
    for (const DoseTotal& total :
         log == LogEntry::Drugs ? drugTotals(fields, unchosen) : infusionTotals(fields)) {
        const QString sum = total.summed > 0 ? amountText(total.sum) : QString("–");
        table.rows.append(
            QStringList{total.name, sum + ' ' + total.unit, QString::number(total.summed),
                        unsummedText(record, entries, total.unsummedRows, amountColumn)});
    }
    return table;
}

// A stamp of a record whose times are known as its cells print: with hours, and its clock time.
QStringList stampCells(const SupplementStamp& stamp, const Record& record)
{
    return {elapsedText(stamp.elapsedSeconds),
            clockText(stamp.clockTime, record.facts.utcOffsetSeconds)};
}

// The stamp of a log entry as its cells print; where the times are inferred, the recording time
// alone, marked so.
QStringList entryStampCells(const LogEntry& entry, const Record& record)
{
    if (!record.timesKnown)
        return {entryStampText(record, entry)};
    QStringList cells = stampCells(entry.stamp, record);
    if (entry.original)
        cells.last() += '\n' + correctedNote(elapsedText(entry.original->elapsedSeconds));
    return cells;
}

// What a committed row without amount prints in place of one.
const QString noAmount = "bez množství";

QStringList infusionCells(const LogEntry& entry, const Record& record)
{
    return QStringList{entry.fields.value(0), entry.inRecord ? entry.fields.value(1) : noAmount} +
           entryStampCells(entry, record);
}

// What a drug row prints: the unit in its own column and again after the amount, so the dose is
// never read without it, and beneath the drug which of the two nobody chose.
QStringList drugCells(const LogEntry& entry, const Record& record)
{
    const QString unit = entry.fields.value(0);
    QString drug = entry.fields.value(1);
    const QString unchosen = unchosenText(entry);
    if (!unchosen.isEmpty())
        drug += "\n(" + unchosen + ')';
    return QStringList{unit, drug,
                       entry.inRecord ? doseText(entry.fields.value(2), unit) : noAmount} +
           entryStampCells(entry, record);
}

// What went in and out, the difference, and as its note what could not be summed.
PrintedTable balanceTable(const Record& record)
{
    const FluidBalance balance = fluidBalance(record.file.infusions, record.facts.events);
    PrintedTable table;
    table.title = "Bilance tekutin";
    if (!balance.notSummed.isEmpty())
        table.note = "Nesečteno: " + balance.notSummed.join(", ");
    table.headers = QStringList{"Položka", "Objem"};
    table.columnShares = {0.6, 0.4};
    table.rows = {{"Příjem (infuze)", millilitresText(balance.inMl)},
                  {"Výdej (ztráty)", millilitresText(balance.outMl)},
                  {"Rozdíl", signedMillilitresText(balance.differenceMl())}};
    return table;
}

// The patient and the case as far as they are known, a fact a row.
PrintedTable caseTable(const CaseFacts& known)
{
    PrintedTable table;
    table.title = "Pacient a výkon";
    table.headers = QStringList{"Údaj", "Hodnota"};
    table.columnShares = {0.4, 0.6};
    QString airway = known.airway;
    if (!known.tubeSize.isEmpty())
        airway += ", velikost " + known.tubeSize;
    if (!known.cormackLehane.isEmpty())
        airway += ", Cormack–Lehane " + known.cormackLehane;
    const QString bmi = bodyMassIndexText(known);
    const QVector<QStringList> rows{
        {"Pacient", known.patientName},
        {"Rodné číslo", known.birthNumber},
        {"Datum narození", known.birthDate},
        {"Hmotnost", known.weight.isEmpty() ? QString() : known.weight + " kg"},
        {"Výška", known.height.isEmpty() ? QString() : known.height + " cm"},
        {"BMI", bmi},
        {"ASA", known.asa},
        {"Alergie", known.allergies},
        {"Výkon", known.procedure},
        {"Operatér", known.surgeon},
        {"Anesteziolog", known.anaesthetist},
        {"Anesteziologická sestra", known.nurse},
        {"Typ anestezie", known.anaesthesiaType},
        {"Dýchací cesty", airway.startsWith(", ") ? airway.mid(2) : airway},
        {"Premedikace", known.premedication}};
    for (const QStringList& row : rows) {
        if (!row[1].isEmpty())
            table.rows.append(row);
    }
    return table;
}

// The audit trail in clock order: when, who, what, what it said before and after, and why.
PrintedTable changeTable(const RecordSupplement& facts)
{
    PrintedTable table;
    table.title = "Změny záznamu";
    table.headers = QStringList{"Kdy", "Kdo", "Změna", "Původně", "Nově", "Důvod"};
    table.columnShares = {0.13, 0.1, 0.31, 0.16, 0.16, 0.14};
    for (const RecordChange& change : changesInClockOrder(facts.changes))
        table.rows.append({changeTimeText(change.madeAt, facts.utcOffsetSeconds), change.user,
                           recordChangeKindText(change.kind) + ": " + change.subject, change.before,
                           change.after, change.reason});
    return table;
}

// The events in the order of their time, with hours and clock time, and among them the pauses and
// the failed-feed spells.
PrintedTable eventTable(const Record& record)
{
    PrintedTable table;
    table.title = "Události";
    table.headers = QStringList{"Čas", "Hodiny", "Událost", "Text"};
    table.columnShares = {0.14, 0.14, 0.3, 0.42};
    // Removed events stand among the others, struck through.
    QVector<std::pair<RecordEvent, bool>> events;
    for (const RecordEvent& event : record.facts.events)
        events.append({event, false});
    for (const RecordEvent& event : record.facts.removedEvents)
        events.append({event, true});
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return a.first.stamp.elapsedSeconds < b.first.stamp.elapsedSeconds;
    });
    QVector<RecordBreak> breaks = recordBreaks(record.facts);
    const int offset = record.facts.utcOffsetSeconds;
    for (const auto& [event, removed] : events) {
        appendBreaksUntil(table.rows, breaks, event.stamp.elapsedSeconds, elapsedText, offset);
        QStringList text{event.text};
        if (event.amountMl)
            text << millilitresText(*event.amountMl);
        if (event.original)
            text << correctedNote(elapsedText(event.original->elapsedSeconds));
        if (removed) {
            text << "odstraněno";
            table.struckRows.insert(table.rows.size());
        }
        table.rows.append(stampCells(event.stamp, record) +
                          QStringList{event.name, text.join(' ').trimmed()});
    }
    appendBreaksUntil(table.rows, breaks, std::numeric_limits<qint64>::max(), elapsedText, offset);
    return table;
}

} // namespace

RecordReport::RecordReport(const Record& shown, const QString& recordPath)
    : fileName(QFileInfo(recordPath).fileName()), ventilation(shown.file.ventilation), charts(shown)
{
    const OperationRecord& record = shown.file;
    const CaseFacts& known = shown.facts.caseFacts;
    const bool onlyBirthDate = known.birthNumber.isEmpty() && !known.birthDate.isEmpty();
    patientLines = {{{"Pacient", known.patientName}},
                    {onlyBirthDate ? FillIn{"Datum narození", known.birthDate}
                                   : FillIn{"Rodné číslo", known.birthNumber}}};
    procedure = known.procedure;
    signatureLine = {{"Anesteziolog", known.anaesthetist}, {"Podpis", {}}, {"Datum", {}}};
    headerFields << "Soubor" << fileName;
    if (const std::optional<QDateTime> exported = exportTimeFromFileName(recordPath))
        headerFields << "Exportováno" << dateTimeText(*exported);
    const RecordSupplement* clock = shown.timesKnown ? &shown.facts : nullptr;
    if (clock) {
        const QString range = clockRangeText(*clock, record.timeLabels.size());
        if (!range.isEmpty())
            headerFields << "Zaznamenáno" << range;
    }
    const QString samples = QString("vzorků: %1").arg(record.timeLabels.size());
    if (refreshPeriod(record) > 0) {
        headerFields << "Délka záznamu"
                     << QString("%1 (%2)").arg(durationText(charts.recordingSeconds()), samples);
        headerFields << "Obnova" << QString("%1 s").arg(refreshPeriod(record));
    } else {
        headerFields << "Délka záznamu" << samples;
        headerFields << "Obnova"
                     << "neuvedena (osa času počítá 1 s na vzorek)";
    }

    // Without its supplement the record says so, and what its inferred times are marked with.
    if (!clock) {
        const QString refusal = supplementRefusalNote(shown);
        headerFields << "Doplněk"
                     << (refusal.isEmpty() ? "není" : "nepoužit: " + refusal) +
                            " – časy hodin nejsou známy; " + inferredTimesNote();
    }

    PrintedTable infusions;
    infusions.title = "Podané infuze";
    infusions.headers = QStringList{"Infuze", "Množství", "Čas"};
    infusions.columnShares = {0.5, 0.32, 0.18};
    PrintedTable drugs;
    drugs.title = "Podané léky";
    drugs.headers = QStringList{"Jednotka", "Lék", "Množství", "Čas"};
    drugs.columnShares = {0.16, 0.36, 0.30, 0.18};
    if (clock) {
        infusions.headers << "Hodiny";
        infusions.columnShares = {0.44, 0.28, 0.14, 0.14};
        drugs.headers << "Hodiny";
        drugs.columnShares = {0.14, 0.32, 0.26, 0.14, 0.14};
    }
    for (const LogEntry& entry : logInTableOrder(shown.facts.logEntries, LogEntry::Infusions))
        infusions.rows.append(infusionCells(entry, shown));
    for (const LogEntry& entry : logInTableOrder(shown.facts.logEntries, LogEntry::Drugs))
        drugs.rows.append(drugCells(entry, shown));
    logs[0].tables = {infusions};
    if (clock)
        logs[0].tables.append(eventTable(shown));
    logs[1].tables = {drugs};
    layOutLogs();

    // The case leads the summary, as the chart pages' head has no room for it; the fluid balance
    // follows the infusion totals it takes its intake from.
    if (!shown.facts.caseFacts.isEmpty())
        summary.append(caseTable(shown.facts.caseFacts));
    summary += {valueTable(record, charts.secondsPerSample(), clock),
                totalTable(shown, LogEntry::Drugs, "Léky celkem",
                           {"Lék", "Celkem", "Dávek", "Nelze sečíst"}),
                totalTable(shown, LogEntry::Infusions, "Infuze celkem",
                           {"Infuze", "Objem", "Počet", "Jinak zadáno"})};
    if (fluidBalance(record.infusions, shown.facts.events).known)
        summary.append(balanceTable(shown));
    const double summaryWidth = bodyColumn(0, summaryColumnsPerPage).width();
    QVector<MeasuredTable> measured;
    for (const PrintedTable& table : summary)
        measured.append(MeasuredTable(table, summaryWidth));
    summaryColumns = summaryLayout(measured, bodyArea().height());

    if (!shown.facts.changes.isEmpty()) {
        changes = {changeTable(shown.facts)};
        changePages =
            flowIntoColumns({MeasuredTable(changes[0], bodyArea().width())}, bodyArea().height());
    }
}

RecordReport::~RecordReport() = default;

// Moves the last row of one page (or a table without rows, whole) to the start of the next.
void moveLastRow(QVector<TableSlice>& page, QVector<TableSlice>& next)
{
    TableSlice& last = page.last();
    if (last.end == last.first) {
        next.prepend(last);
        page.removeLast();
        return;
    }
    --last.end;
    if (!next.isEmpty() && next.first().table == last.table && next.first().first == last.end + 1)
        next.first().first = last.end;
    else
        next.prepend({last.table, last.end, last.end + 1});
    if (last.end == last.first)
        page.removeLast();
}

// Each log column on pages of its own. The last page keeps room for the signature at its foot:
// the rows of a column that would stand there go on to one more page. A column's last page never
// holds a row or two alone over the signature: it takes rows from the page before until it holds
// a quarter of a page, so the signature stands under a part of the record, not under a lone line.
void RecordReport::layOutLogs()
{
    const QRectF column = bodyColumn(0, 2);
    std::array<QVector<MeasuredTable>, 2> measured;
    int pages = 0;
    for (int i = 0; i < 2; ++i) {
        for (const PrintedTable& table : logs[i].tables)
            measured[i].append(MeasuredTable(table, column.width()));
        logs[i].pages = flowIntoColumns(measured[i], column.height());
        pages = std::max(pages, int(logs[i].pages.size()));
    }
    for (int i = 0; i < 2; ++i) {
        if (logs[i].pages.size() != pages)
            continue;
        QVector<TableSlice>& page = logs[i].pages.last();
        QVector<TableSlice> moved;
        while (!page.isEmpty() &&
               slicesHeight(measured[i], page) > column.height() - signatureHeight)
            moveLastRow(page, moved);
        if (!moved.isEmpty())
            logs[i].pages.append(moved);
    }
    for (int i = 0; i < 2; ++i) {
        QVector<QVector<TableSlice>>& columnPages = logs[i].pages;
        while (columnPages.size() >= 2 &&
               slicesHeight(measured[i], columnPages.last()) < column.height() / 4) {
            QVector<TableSlice>& before = columnPages[columnPages.size() - 2];
            // The page before keeps a row at least.
            if (before.size() == 1 && before[0].end - before[0].first <= 1)
                break;
            moveLastRow(before, columnPages.last());
        }
    }
}

int RecordReport::summaryPageCount() const
{
    return (summaryColumns.size() + summaryColumnsPerPage - 1) / summaryColumnsPerPage;
}

int RecordReport::pageCount() const
{
    return charts.pageCount() + summaryPageCount() + int(changePages.size()) +
           std::max(logs[0].pages.size(), logs[1].pages.size());
}

bool RecordReport::print(QPagedPaintDevice* device)
{
    QCPPainter painter;
    if (!painter.begin(device))
        return false;
    const QSize deviceSize(device->width(), device->height());
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0 && !device->newPage())
            return false;
        drawPage(painter, page, deviceSize);
    }
    return painter.end();
}

bool RecordReport::paintPage(QPaintDevice* device, int page)
{
    QCPPainter painter;
    if (page < 0 || page >= pageCount() || !painter.begin(device))
        return false;
    painter.fillRect(QRect(0, 0, device->width(), device->height()), Qt::white);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawPage(painter, page, QSize(device->width(), device->height()));
    return painter.end();
}

void RecordReport::drawPage(QCPPainter& painter, int page, const QSize& deviceSize)
{
    painter.save();
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNonCosmetic);
    const double scale = std::min(deviceSize.width() / pageWidth, deviceSize.height() / pageHeight);
    painter.scale(scale, scale);
    painter.setPen(Qt::black);

    QString footerMiddle;
    const int summaryStart = charts.pageCount();
    const int changeStart = summaryStart + summaryPageCount();
    const int logStart = changeStart + int(changePages.size());
    if (page < summaryStart) {
        double top =
            drawTitle(painter, page == 0 ? QString("Anesteziologický záznam")
                                         : QString("Anesteziologický záznam (pokračování)"));
        const int fields = page == 0 ? headerFields.size() : 2;
        for (int i = 0; i + 1 < fields; i += 2)
            top += drawField(painter, QPointF(0, top), headerFields[i], headerFields[i + 1],
                             headerColumnWidth) +
                   2;
        if (page == 0) {
            drawVentilation(painter,
                            QRectF(0, top + 6, headerColumnWidth, chartBandHeight - top - 6),
                            ventilation);
            drawFillInLines(painter, patientLines + QVector<FillInLine>{{{"Výkon", procedure}},
                                                                        {signatureLine[0]},
                                                                        signatureLine.mid(1)});
        } else {
            drawFillInLines(painter, patientLines);
        }
        footerMiddle = "Čas záznamu " + charts.pageSpanText(page);
        const QRectF chartArea(0, chartBandHeight + gap, pageWidth,
                               pageHeight - footerHeight - gap - chartBandHeight - gap);
        charts.draw(painter, page, chartArea.toRect());
    } else if (page < changeStart) {
        drawHead(painter, "Anesteziologický záznam: souhrn", fileName, patientLines);
        for (int column = 0; column < summaryColumnsPerPage; ++column) {
            const int index = (page - summaryStart) * summaryColumnsPerPage + column;
            drawSlices(painter, summary, summaryColumns.value(index),
                       bodyColumn(column, summaryColumnsPerPage));
        }
    } else if (page < logStart) {
        drawHead(painter, "Anesteziologický záznam: změny záznamu", fileName, patientLines);
        drawSlices(painter, changes, changePages.value(page - changeStart), bodyArea());
    } else {
        const int logPage = page - logStart;
        drawHead(painter, "Anesteziologický záznam: infuze a léky", fileName, patientLines);
        for (int i = 0; i < 2; ++i)
            drawSlices(painter, logs[i].tables, logs[i].pages.value(logPage), bodyColumn(i, 2));
        if (page == pageCount() - 1)
            drawFillInLine(painter, QPointF(0, bodyArea().bottom() - signatureHeight + 12),
                           pageWidth, signatureLine);
    }
    drawFooter(painter, fileName, footerMiddle, page, pageCount());
    painter.restore();
}

QPageLayout reportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}
