#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Independent readers for the files the reports library writes: Debian's Python
// spreadsheet and compound-file modules and poppler's pdftotext.
namespace vd::test {

// What a spreadsheet reader found: the cells of the first sheet (empty cells as
// empty texts, trailing empty cells dropped), and whether every non-empty cell
// is a text cell, and for .xlsx the column widths the sheet sets, in column
// order. `error` holds the reader's complaint when it failed.
struct SheetContent {
    int sheets = 0;
    QList<QStringList> cells;
    bool allText = true;
    QList<double> widths;
    QString error;
};

// Reads an .xls file with xlrd (after checking its compound file strictly with
// olefile) or an .xlsx file with openpyxl, chosen by the file's first bytes.
SheetContent readSpreadsheet(const QString& path);

// The named stream of a compound file as olefile reads it (in strict mode), and
// the names of all its streams; `error` when olefile refused the file.
struct CompoundContent {
    QStringList streams;
    QByteArray stream;
    QString error;
};
CompoundContent readCompound(const QString& path, const QString& streamName);

// The text of a PDF file (or of one page of it) as pdftotext extracts it; with
// `layout` the words of a table row stay on one line, in their order.
QString pdfText(const QString& path, int page = 0, bool layout = false);

// The number of pages pdfinfo reports.
int pdfPages(const QString& path);

// The words of a PDF file's first page with their boxes in points from the
// page's top left corner, and the page's size, as pdftotext -bbox finds them.
struct PdfWord {
    QString text;
    QRectF box;
};
struct PdfLayout {
    QSizeF page;
    QList<PdfWord> words;
    QString error;
};
PdfLayout pdfWords(const QString& path);

} // namespace vd::test
