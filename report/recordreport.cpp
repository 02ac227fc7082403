// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "report/recordreport.h"

#include "record/recordsummary.h"
#include "report/reportfont.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QTextLayout>
#include <qcustomplot.h>

#include <algorithm>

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

// The lines to fill in by hand, one below the other from the top of the page's right part.
void drawFillInLines(QPainter& painter, const QStringList& labels)
{
    const QFont font = reportFont(12, true);
    const double ascent = QFontMetricsF(font).ascent();
    for (int i = 0; i < labels.size(); ++i) {
        const QString caption = labels[i] + ':';
        const double top = 6 + i * fillInSpacing;
        painter.setPen(Qt::black);
        drawText(painter, QPointF(fillInLeft, top), caption, font, pageWidth - fillInLeft);
        const double baseline = top + ascent + 3;
        painter.setPen(QPen(Qt::black, 0.7));
        painter.drawLine(QPointF(fillInLeft + textWidth(caption, font) + 6, baseline),
                         QPointF(pageWidth, baseline));
    }
}

double drawTitle(QPainter& painter, const QString& title)
{
    return drawText(painter, QPointF(0, 0), title, reportFont(22, true), headerColumnWidth) + 8;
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

const QString noRows = "Žádné záznamy";

QVector<double> columnWidths(const QVector<double>& shares, double width)
{
    QVector<double> widths;
    for (const double share : shares)
        widths.append(share * width);
    return widths;
}

double rowHeight(const QStringList& cells, const QVector<double>& widths, const QFont& font)
{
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

// Splits the rows into pages of the given height, title and column headings on each; a row never
// splits, and an empty log still has its one page.
QVector<std::pair<int, int>> splitIntoPages(const PrintedLog& table, double width, double height)
{
    const QVector<double> widths = columnWidths(table.columnShares, width);
    const double room =
        height - tableTitleHeight() - rowHeight(table.headers, widths, headerFont());
    QVector<std::pair<int, int>> pages;
    int first = 0;
    double used = 0;
    for (int row = 0; row < table.rows.size(); ++row) {
        const double needed = rowHeight(table.rows[row], widths, cellFont());
        if (row > first && used + needed > room) {
            pages.append({first, row});
            first = row;
            used = 0;
        }
        used += needed;
    }
    pages.append({first, int(table.rows.size())});
    return pages;
}

void drawRow(QPainter& painter, const QStringList& cells, const QVector<double>& widths,
             const QFont& font, const QRectF& row, bool heading)
{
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

void drawTable(QPainter& painter, const PrintedLog& table, int page, const QRectF& area)
{
    if (page >= table.pages.size())
        return;
    const auto [first, end] = table.pages[page];
    painter.setPen(Qt::black);
    const QString title = page == 0 ? table.title : table.title + " (pokračování)";
    drawText(painter, area.topLeft(), title, tableTitleFont(), area.width());
    const QVector<double> widths = columnWidths(table.columnShares, area.width());
    double top = area.top() + tableTitleHeight();
    const auto addRow = [&](const QStringList& cells, const QFont& font, bool heading) {
        const double height = rowHeight(cells, widths, font);
        drawRow(painter, cells, widths, font, QRectF(area.left(), top, area.width(), height),
                heading);
        top += height;
    };
    addRow(table.headers, headerFont(), true);
    for (int row = first; row < end; ++row)
        addRow(table.rows[row], cellFont(), false);
    if (table.rows.isEmpty()) {
        painter.setPen(Qt::black);
        drawText(painter, QPointF(area.left() + cellPaddingX, top + cellPaddingY), noRows,
                 cellFont(), area.width());
    }
}

double logColumnWidth()
{
    return (pageWidth - 3 * gap) / 2;
}

QRectF logArea(int column)
{
    return QRectF(column * (logColumnWidth() + 3 * gap), logBandHeight + gap, logColumnWidth(),
                  pageHeight - footerHeight - gap - logBandHeight - gap);
}

// What a drug row prints: the unit in its own column and again after the amount, so the dose is
// never read without it.
QStringList drugCells(const QStringList& row)
{
    const QString unit = row.value(0);
    return {unit, row.value(1), doseText(row.value(2), unit), row.value(3)};
}

// The supplement beside the record file, when it belongs to the record printed.
std::optional<RecordSupplement> supplementOf(const QString& recordPath,
                                             const OperationRecord& record)
{
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readSupplementFor(recordPath, file.readAll(), record.timeLabels.size());
}

} // namespace

RecordReport::RecordReport(const OperationRecord& record, const QString& recordPath)
    : fileName(QFileInfo(recordPath).fileName()), ventilation(record.ventilation),
      supplement(supplementOf(recordPath, record)),
      charts(record, supplement ? &*supplement : nullptr)
{
    headerFields << "Soubor" << fileName;
    if (const std::optional<QDateTime> exported = exportTimeFromFileName(recordPath))
        headerFields << "Exportováno" << dateTimeText(*exported);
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

    // Without its supplement the record prints as it always did, and says so.
    if (!supplement)
        headerFields << "Doplněk"
                     << "není – časy hodin nejsou známy";

    infusions.title = "Podané infuze";
    infusions.headers = QStringList{"Infuze", "Množství", "Čas"};
    infusions.columnShares = {0.5, 0.32, 0.18};
    for (const QStringList& row : record.infusions)
        infusions.rows.append(QStringList{row.value(0), row.value(1), row.value(2)});
    drugs.title = "Podané léky";
    drugs.headers = QStringList{"Jednotka", "Lék", "Množství", "Čas"};
    drugs.columnShares = {0.16, 0.36, 0.30, 0.18};
    for (const QStringList& row : record.drugs)
        drugs.rows.append(drugCells(row));
    for (PrintedLog* table : {&infusions, &drugs})
        table->pages = splitIntoPages(*table, logArea(0).width(), logArea(0).height());
}

RecordReport::~RecordReport() = default;

int RecordReport::pageCount() const
{
    return charts.pageCount() + std::max(infusions.pages.size(), drugs.pages.size());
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

    const QStringList patientLines{"Pacient", "Rodné číslo"};
    QString footerMiddle;
    if (page < charts.pageCount()) {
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
            drawFillInLines(painter, patientLines + QStringList{"Výkon", "Anesteziolog", "Podpis"});
        } else {
            drawFillInLines(painter, patientLines);
        }
        footerMiddle = "Čas záznamu " + charts.pageSpanText(page);
        const QRectF chartArea(0, chartBandHeight + gap, pageWidth,
                               pageHeight - footerHeight - gap - chartBandHeight - gap);
        charts.draw(painter, page, chartArea.toRect());
    } else {
        const int logPage = page - charts.pageCount();
        const double top = drawTitle(painter, "Anesteziologický záznam: infuze a léky");
        drawField(painter, QPointF(0, top), headerFields[0], headerFields[1], headerColumnWidth);
        drawFillInLines(painter, patientLines);
        drawTable(painter, infusions, logPage, logArea(0));
        drawTable(painter, drugs, logPage, logArea(1));
    }
    drawFooter(painter, fileName, footerMiddle, page, pageCount());
    painter.restore();
}

QPageLayout reportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}
