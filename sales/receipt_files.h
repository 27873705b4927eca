#pragma once

#include "util/atomic_file.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The receipt files in the program folder: pr.txt holds the last sale or
// redemption receipt, prchong.txt the last recharge receipt, and posdem.txt the
// footer lines every receipt ends with. All three are in code page 936 with
// CR LF line ends.
namespace vd {

enum class ReceiptKind { Sale, Recharge, Redemption };

// "pr.txt" or "prchong.txt".
QString receiptFileName(ReceiptKind kind);
QString receiptFilePath(ReceiptKind kind);

// Replaces the receipt file of `kind` with `bytes` in one atomic write.
WriteResult writeReceiptFile(ReceiptKind kind, const QByteArray& bytes);

// The lines of a text in any of the usual line ends (CR LF, LF, CR); a line end
// after the last line adds no empty line.
QList<QByteArray> splitLines(const QByteArray& bytes);

namespace receipt_footer {

QString filePath(); // posdem.txt

// The footer as every receipt prints it, in code page 936: the lines of
// posdem.txt, copied unchanged when the file is in code page 936 and converted
// when it was saved in UTF-8 or UTF-16; none when it cannot be read. While the
// shop has saved neither a receipt layout (mypos.ini) nor a footer, the default
// footer, as the settings dialog offers it.
QList<QByteArray> printedLines();
// The same lines as text, for the settings dialog: what it shows is what prints.
QStringList lines();
// Replaces the file with these lines in one atomic write.
WriteResult write(const QStringList& lines);

// What the settings dialog offers while the shop has not saved its receipt
// layout yet.
QStringList defaultLines();

} // namespace receipt_footer

} // namespace vd
