#include "xls_writer.h"

#include "reports/compound_file.h"
#include "reports/grid_table.h"
#include "reports/row_stream.h"
#include "reports/save_bytes.h"
#include "reports/sheet_limits.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>

namespace vd {

namespace {

// Record types.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint16 kColInfo = 0x007D;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kWindow2 = 0x023E;
constexpr quint16 kLabelSst = 0x00FD;

// The most data one record holds; the rest of a long table goes into CONTINUE records.
constexpr int kMaxRecordData = 8224;

// Cell formats: 15 style formats, then the default cell format and one that wraps.
constexpr quint16 kStyleXfCount = 15;
constexpr quint16 kCellXf = 15;
constexpr quint16 kWrapXf = 16;

// Little-endian record data.
class Data {
public:
    Data& u8(quint8 v) {
        bytes_.append(char(v));
        return *this;
    }
    Data& u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes_.append(b, 2);
        return *this;
    }
    Data& u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes_.append(b, 4);
        return *this;
    }
    // Characters as UTF-16LE, or as one byte each when `compressed`.
    Data& chars(QStringView text, bool compressed) {
        for (const QChar ch : text)
            compressed ? u8(quint8(ch.unicode())) : u16(ch.unicode());
        return *this;
    }
    // A short string with an 8-bit length, always as UTF-16.
    Data& shortString(const QString& text) { return u8(quint8(text.size())).u8(1).chars(text, false); }
    qsizetype size() const { return bytes_.size(); }
    const QByteArray& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

private:
    QByteArray bytes_;
};

class Stream {
public:
    void record(quint16 type, const Data& data) {
        char header[4];
        qToLittleEndian(type, header);
        qToLittleEndian(quint16(data.size()), header + 2);
        bytes.append(header, 4).append(data.bytes());
    }
    QByteArray bytes;
};

bool latin1Only(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x100; });
}

Data bof(quint16 kind) {
    // BIFF8, build 0x0DBB of 1996, lowest version to read it BIFF8.
    Data d;
    d.u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
    return d;
}

Data xf(bool style, bool wrap) {
    Data d;
    d.u16(0);                       // font 0
    d.u16(0);                       // format "General"
    d.u16(style ? 0xFFF5 : 0x0001); // locked; a style, or a cell format on style 0
    d.u8(wrap ? 0x28 : 0x20);       // bottom aligned, wrapped or not
    d.u8(0).u8(0);                  // rotation, indent
    d.u8(wrap ? 0x10 : 0x00);       // attributes set here: the alignment
    d.u32(0).u32(0);                // no borders
    d.u16(0x20C0);                  // automatic pattern colours
    return d;
}

// The shared string table: one SST record and as many CONTINUE records as the
// strings need, then the EXTSST index. A string may be split between records,
// never inside its header nor between the halves of a surrogate pair; its
// continuation starts with its option byte again.
void writeSharedStrings(Stream& stream, const QStringList& strings, quint32 references) {
    const quint16 bucketSize = quint16(std::max<qsizetype>(8, (strings.size() + 127) / 128));
    Data index;
    index.u16(bucketSize);

    quint16 type = kSst;
    Data record;
    record.u32(references).u32(quint32(strings.size()));
    const auto flush = [&] {
        stream.record(type, record);
        record.clear();
        type = kContinue;
    };

    for (qsizetype s = 0; s < strings.size(); ++s) {
        const QString& text = strings.at(s);
        const bool compressed = latin1Only(text);
        const int charSize = compressed ? 1 : 2;
        if (record.size() + 3 + 2 * charSize > kMaxRecordData)
            flush();
        if (s % bucketSize == 0) {
            index.u32(quint32(stream.bytes.size() + 4 + record.size()));
            index.u16(quint16(4 + record.size())).u16(0);
        }
        record.u16(quint16(text.size())).u8(compressed ? 0 : 1);
        qsizetype pos = 0;
        for (;;) {
            qsizetype n = std::min<qsizetype>(text.size() - pos, (kMaxRecordData - record.size()) / charSize);
            if (pos + n < text.size() && n > 0 && text.at(pos + n - 1).isHighSurrogate())
                --n;
            record.chars(QStringView(text).mid(pos, n), compressed);
            pos += n;
            if (pos == text.size())
                break;
            flush();
            record.u8(compressed ? 0 : 1);
        }
    }
    flush();
    stream.record(kExtSst, index);
}

// Writes the workbook globals; returns where the sheet's offset is to be filled in.
qsizetype writeGlobals(Stream& stream, const QStringList& strings, quint32 references) {
    stream.record(kBof, bof(0x0005));
    stream.record(kCodePage, Data().u16(1200));
    // Window position and size in twips, tabs shown, first sheet active and selected.
    stream.record(
        kWindow1,
        Data().u16(0x0168).u16(0x001E).u16(0x3A2C).u16(0x2328).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258));
    stream.record(kDateMode, Data().u16(0));
    // Font index 4 does not exist in BIFF, so five identical fonts cover the
    // indexes a reader may expect.
    for (int i = 0; i < 5; ++i)
        stream.record(kFont, Data()
                                 .u16(220) // 11 points
                                 .u16(0)
                                 .u16(0x7FFF) // automatic colour
                                 .u16(400)    // normal weight
                                 .u16(0)
                                 .u8(0)
                                 .u8(0)
                                 .u8(0x86) // GB2312 character set
                                 .u8(0)
                                 .shortString(QStringLiteral("宋体")));
    for (int i = 0; i < kStyleXfCount; ++i)
        stream.record(kXf, xf(true, false));
    stream.record(kXf, xf(false, false));
    stream.record(kXf, xf(false, true));
    stream.record(kStyle, Data().u16(0x8000).u8(0).u8(0xFF)); // built-in "Normal" on format 0
    const qsizetype sheetOffsetAt = stream.bytes.size() + 4;
    stream.record(kBoundSheet, Data().u32(0).u8(0).u8(0).shortString(QStringLiteral("Sheet1")));
    writeSharedStrings(stream, strings, references);
    stream.record(kEof, Data());
    return sheetOffsetAt;
}

} // namespace

QByteArray xlsWorkbook(const GridTable& table) {
    const int columns = table.columnCount();
    const int rows = int(table.rows.size()) + 1;

    // Unique strings in first-use order, and each cell's index among them.
    QStringList strings;
    QHash<QString, quint32> indexOf;
    quint32 references = 0;
    const auto intern = [&](const QString& text) {
        ++references;
        const auto it = indexOf.constFind(text);
        if (it != indexOf.cend())
            return it.value();
        strings << text;
        return indexOf.insert(text, quint32(strings.size() - 1)).value();
    };

    Stream sheet;
    sheet.record(kBof, bof(0x0010));
    const QList<int> widths = columnWidths(table);
    for (int c = 0; c < columns; ++c)
        sheet.record(kColInfo, Data()
                                   .u16(quint16(c))
                                   .u16(quint16(c))
                                   .u16(quint16(widths.at(c) * 256))
                                   .u16(kCellXf)
                                   .u16(0)
                                   .u16(0));
    sheet.record(kDimensions, Data().u32(0).u32(quint32(rows)).u16(0).u16(quint16(columns)).u16(0));
    // Grid lines, headers and zeros shown; the sheet selected.
    sheet.record(kWindow2, Data().u16(0x06B6).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0));
    const auto writeRow = [&](int r, const QStringList& cells) {
        for (int c = 0; c < cells.size(); ++c) {
            const QString& text = cells.at(c);
            if (text.isEmpty())
                continue;
            const quint16 format = text.contains(u'\n') ? kWrapXf : kCellXf;
            sheet.record(kLabelSst, Data().u16(quint16(r)).u16(quint16(c)).u16(format).u32(intern(text)));
        }
    };
    writeRow(0, table.headings);
    for (int r = 1; r < rows; ++r)
        writeRow(r, table.rows.at(r - 1));
    sheet.record(kEof, Data());

    // The globals come first and hold the shared strings the sheet made; the
    // sheet follows them.
    Stream globals;
    const qsizetype sheetOffsetAt = writeGlobals(globals, strings, references);
    qToLittleEndian(quint32(globals.bytes.size()), globals.bytes.data() + sheetOffsetAt);

    return compoundFile(QStringLiteral("Workbook"), globals.bytes + sheet.bytes);
}

namespace {

SheetLimits xlsLimits() {
    return {65536, 256, QStringLiteral(".xls"), QStringLiteral("，请把文件名的扩展名改为 .xlsx 后重新导出")};
}

} // namespace

QString writeXls(const QString& path, const GridTable& table) {
    if (QString error = sheetLimitError(table, xlsLimits()); !error.isEmpty())
        return error;
    return saveBytes(path, xlsWorkbook(table));
}

QString writeXls(const QString& path, RowStream& rows) {
    SheetFit fit(xlsLimits());
    GridTable table{rows.headings, {}};
    fit.add(table.headings);
    QStringList cells;
    while (rows.next(cells)) {
        fit.add(cells);
        if (fit.fits())
            table.rows << cells;
    }
    if (!fit.fits())
        return fit.error();
    return saveBytes(path, xlsWorkbook(table));
}

} // namespace vd
