/*
 * Runs external tools and turns their output into the structs the report tests compare. An inline
 * Python script reads spreadsheets and compound files and prints JSON, while pdftotext and pdfinfo
 * give PDF text, page counts and word boxes. Every call goes through run, which turns a timeout or
 * a failed exit into an error string and otherwise returns stdout. The readers set the error field
 * and leave other fields default on failure. pdfText instead returns the failure as its text, so a
 * content check shows the message.
 */
#include "readers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

namespace vd::test {

namespace {

// Debian's interpreter, which has the Debian modules, whatever else is on PATH.
const QString kPython = QStringLiteral("/usr/bin/python3");

struct Run {
    QByteArray out;
    QString error;
};

// Waits up to 240 seconds. A timeout gives a message naming the program, and a failed or abnormal
// exit gives whatever the program wrote to stderr.
Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(240'000))
        return {{}, QStringLiteral("%1 did not finish: %2").arg(program, process.errorString())};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {{}, QString::fromUtf8(process.readAllStandardError())};
    return {process.readAllStandardOutput(), {}};
}

// The script chooses the old binary reader or the zipped XML reader from the file's first bytes.
// It reports the sheet count, the cell values and whether every cell is text. For the zipped form,
// it also reports the column widths read from the first sheet's XML. Trailing empty cells are
// trimmed from each row.
const char* kSpreadsheetScript = R"(
import json, sys
path = sys.argv[1]
with open(path, 'rb') as f:
    magic = f.read(8)
out = {}
if magic == b'\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1':
    import olefile, xlrd
    ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
    ole.close()
    book = xlrd.open_workbook(path)
    assert book.biff_version == 80, book.biff_version
    sheet = book.sheet_by_index(0)
    out['sheets'] = book.nsheets
    out['cells'] = [[sheet.cell_value(r, c) for c in range(sheet.row_len(r))] for r in range(sheet.nrows)]
    out['allText'] = all(sheet.cell_type(r, c) in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_EMPTY)
                         for r in range(sheet.nrows) for c in range(sheet.row_len(r)))
elif magic[:2] == b'PK':
    import openpyxl, re
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.worksheets[0]
    out['sheets'] = len(book.worksheets)
    out['cells'] = []
    out['allText'] = True
    for row in sheet.iter_rows():
        # Text that XML cannot hold is stored as _xHHHH_, which Excel decodes
        # and openpyxl leaves as it is.
        out['cells'].append(['' if cell.value is None else
                             re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), cell.value)
                             if isinstance(cell.value, str) else cell.value for cell in row])
        out['allText'] &= all(cell.value is None or cell.data_type == 's' for cell in row)
    import re, zipfile
    with zipfile.ZipFile(path) as z:
        xml = z.read('xl/worksheets/sheet1.xml').decode()
    out['widths'] = [float(w) for w in re.findall(r'<col [^>]*width="([0-9.]+)', xml)]
else:
    sys.exit('not a workbook: %r' % magic)
for row in out['cells']:
    while row and row[-1] == '':
        row.pop()
json.dump(out, sys.stdout)
)";

// Lists every stream path joined with '/', then returns the named stream base64-encoded so its
// binary content survives JSON.
const char* kCompoundScript = R"(
import base64, json, sys, olefile
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
out = {'streams': ['/'.join(entry) for entry in ole.listdir()]}
out['stream'] = base64.b64encode(ole.openstream(sys.argv[2]).read()).decode()
json.dump(out, sys.stdout)
)";

QStringList texts(const QJsonArray& array) {
    QStringList out;
    for (const QJsonValue& value : array)
        out << value.toString();
    return out;
}

} // namespace

SheetContent readSpreadsheet(const QString& path) {
    SheetContent content;
    const Run r = run(kPython, {QStringLiteral("-c"), QString::fromUtf8(kSpreadsheetScript), path});
    if (!r.error.isEmpty()) {
        content.error = r.error;
        return content;
    }
    // Output that does not parse gives an empty object, so the fields stay zero or empty instead
    // of failing here.
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    content.sheets = json.value(QStringLiteral("sheets")).toInt();
    content.allText = json.value(QStringLiteral("allText")).toBool();
    for (const QJsonValue& row : json.value(QStringLiteral("cells")).toArray())
        content.cells << texts(row.toArray());
    for (const QJsonValue& width : json.value(QStringLiteral("widths")).toArray())
        content.widths << width.toDouble();
    // Sheets end at their last non-empty row.
    while (!content.cells.isEmpty() && content.cells.back().isEmpty())
        content.cells.removeLast();
    return content;
}

CompoundContent readCompound(const QString& path, const QString& streamName) {
    CompoundContent content;
    const Run r = run(kPython, {QStringLiteral("-c"), QString::fromUtf8(kCompoundScript), path, streamName});
    if (!r.error.isEmpty()) {
        content.error = r.error;
        return content;
    }
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    content.streams = texts(json.value(QStringLiteral("streams")).toArray());
    content.stream = QByteArray::fromBase64(json.value(QStringLiteral("stream")).toString().toLatin1());
    return content;
}

QString pdfText(const QString& path, int page, bool layout) {
    QStringList arguments;
    if (layout)
        arguments << QStringLiteral("-layout");
    // A page of zero or less means the whole document; otherwise the first and last page are both
    // set to it.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    // The trailing "-" makes pdftotext write to stdout, which run captures.
    arguments << path << QStringLiteral("-");
    const Run r = run(QStringLiteral("pdftotext"), arguments);
    return r.error.isEmpty() ? QString::fromUtf8(r.out) : QStringLiteral("pdftotext failed: ") + r.error;
}

int pdfPages(const QString& path) {
    const Run r = run(QStringLiteral("pdfinfo"), {path});
    const auto match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(r.out));
    // Returns -1 when pdfinfo fails or prints no Pages line.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

PdfLayout pdfWords(const QString& path) {
    // Only page one is boxed. The -bbox output is HTML with one word element per word, carrying
    // its coordinates.
    const Run r = run(QStringLiteral("pdftotext"),
                      {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                       QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    PdfLayout layout;
    if (!r.error.isEmpty()) {
        layout.error = QStringLiteral("pdftotext failed: ") + r.error;
        return layout;
    }
    const QString html = QString::fromUtf8(r.out);
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    if (const auto match = page.match(html); match.hasMatch())
        layout.page = QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"
                       "([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        QString text = match.captured(5);
        // The ampersand is unescaped last, so an escaped "&amp;lt;" turns into "&lt;" and not into
        // "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        layout.words.append({text, QRectF(topLeft, bottomRight)});
    }
    // The error is set when no page size was found, even if words were collected.
    if (layout.page.isEmpty())
        layout.error = QStringLiteral("pdftotext -bbox gave no page");
    return layout;
}

} // namespace vd::test
