// Feeds arbitrary bytes to the column item reader as syslib/myitem.txt. Reading
// never fails and gives trimmed, non-empty items on one line each; writing the
// items and reading them again gives the same items; the column name of an item
// is its text before the first comma.
#include "fuzz_check.h"

#include "members/column_item_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/myitem.txt");
    {
        QFile file(path);
        fuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    const QStringList items = vd::column_items::read(path);
    for (const QString& item : items) {
        fuzzCheck(!item.isEmpty());
        fuzzCheck(!item.contains(u'\n'));
        fuzzCheck(item.front().unicode() > 32 && item.back().unicode() > 32);
        const QString name = vd::column_items::nameOf(item);
        fuzzCheck(item.startsWith(name));
        fuzzCheck(!name.contains(u','));
    }

    fuzzCheck(bool(vd::column_items::write(path, items)));
    const QStringList again = vd::column_items::read(path);
    fuzzCheck(again.size() == items.size());
    // Bytes that were not code page 936 came in as U+FFFD and go out as "?";
    // every other item comes back as it was.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i].contains(QChar::ReplacementCharacter))
            fuzzCheck(again[i] == items[i]);
    }
    fuzzCheck(vd::column_items::read(path) == again);
    return 0;
}
