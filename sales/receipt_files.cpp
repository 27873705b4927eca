/*
 * Locates, reads and writes the receipt files in the program folder. Receipt bytes go straight to
 * an owner-only atomic write. The footer is read through printedLines(), which turns any saved
 * encoding into code page 936 lines. lines() turns those back into text, so the settings dialog
 * edits exactly what prints, and write() stores the edited lines with CR LF ends.
 */
#include "sales/receipt_files.h"

#include "data/settings.h"
#include "util/codepage.h"
#include "util/program_folder.h"

#include <QFile>

namespace vd {

QString receiptFileName(ReceiptKind kind) {
    return kind == ReceiptKind::Recharge ? QStringLiteral("prchong.txt") : QStringLiteral("pr.txt");
}

QString receiptFilePath(ReceiptKind kind) {
    return programPath(receiptFileName(kind));
}

WriteResult writeReceiptFile(ReceiptKind kind, const QByteArray& bytes) {
    // A receipt names the member and the card's balance: for the owner's eyes only.
    return writeFileAtomically(receiptFilePath(kind), bytes, FileAccess::OwnerOnly);
}

QList<QByteArray> splitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        // A CR directly followed by LF is one line end, so the LF is skipped; for "a\r\nb\n" the
        // lines are "a" and "b", and nothing follows the final LF because start then equals the
        // size.
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

namespace receipt_footer {

QString filePath() {
    return programPath(QStringLiteral("posdem.txt"));
}

QList<QByteArray> printedLines() {
    QFile file(filePath());
    // Without posdem.txt, nothing prints once mypos.ini exists; only before any layout is saved do
    // the default lines print, converted to code page 936.
    if (!file.exists()) {
        if (QFile::exists(settings::ReceiptLayout::filePath()))
            return {};
        QList<QByteArray> lines;
        for (const QString& line : defaultLines())
            lines.append(toAnsi(line));
        return lines;
    }
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (isAnsiText(bytes))
        return splitLines(bytes);
    QList<QByteArray> lines;
    for (const QByteArray& line : splitLines(decodeText(bytes).toUtf8()))
        lines.append(toAnsi(QString::fromUtf8(line)));
    return lines;
}

QStringList lines() {
    QStringList text;
    for (const QByteArray& line : printedLines())
        text.append(fromAnsi(line));
    return text;
}

WriteResult write(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes.append(toAnsi(line));
        bytes.append("\r\n");
    }
    return writeFileAtomically(filePath(), bytes);
}

QStringList defaultLines() {
    return {QStringLiteral("谢谢惠顾，欢迎再次光临！"), QStringLiteral("本店地址："),
            QStringLiteral("联系电话：")};
}

} // namespace receipt_footer

} // namespace vd
