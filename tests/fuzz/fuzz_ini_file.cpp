// Feeds arbitrary bytes to the settings-file reader as a file brought from
// elsewhere. Whatever the bytes, every listed section and key can be looked up,
// writing the document out and reading it back changes nothing, and one change
// through setValue touches that one value only.
#include "fuzz_check.h"

#include "util/ini_file.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

namespace {

struct Snapshot {
    QStringList sections;
    QList<QStringList> keys;
    QList<QStringList> values;
};

Snapshot snapshot(const vd::IniFile& ini) {
    Snapshot s;
    s.sections = ini.sections();
    for (const QString& section : s.sections) {
        fuzzCheck(ini.hasSection(section));
        const QStringList keys = ini.keys(section);
        QStringList values;
        for (const QString& key : keys) {
            const std::optional<QString> value = ini.value(section, key);
            fuzzCheck(value.has_value());
            values << *value;
        }
        s.keys << keys;
        s.values << values;
    }
    return s;
}

bool operator==(const Snapshot& a, const Snapshot& b) {
    return a.sections == b.sections && a.keys == b.keys && a.values == b.values;
}

bool validUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    (void)utf8(bytes);
    return !utf8.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const vd::IniFile ini = vd::IniFile::parse(bytes);
    const Snapshot before = snapshot(ini);

    // What the program writes is plain UTF-8 that reads back as the same document.
    const QByteArray written = ini.toBytes();
    fuzzCheck(validUtf8(written));
    const vd::IniFile reread = vd::IniFile::parse(written);
    fuzzCheck(snapshot(reread) == before);
    fuzzCheck(reread.toBytes() == written);

    // One value set in an existing section (or a new one) lands there and
    // nowhere else.
    vd::IniFile edited = reread;
    // A name set through setValue stays on its line, so aim at the last section
    // whose name could have been written that way.
    QString section = QStringLiteral("新节");
    if (!before.sections.isEmpty() && !before.sections.constLast().contains(u'\r'))
        section = before.sections.constLast();
    edited.setValue(section, QStringLiteral("FuzzKey"), QStringLiteral(" 值 = x "));
    const vd::IniFile afterEdit = vd::IniFile::parse(edited.toBytes());
    fuzzCheck(afterEdit.value(section, QStringLiteral("fuzzkey")) == QStringLiteral("值 = x"));
    const Snapshot after = snapshot(afterEdit);
    for (qsizetype s = 0; s < before.sections.size(); ++s) {
        const qsizetype at = after.sections.indexOf(before.sections[s]);
        fuzzCheck(at >= 0);
        for (qsizetype k = 0; k < before.keys[s].size(); ++k) {
            const QString& key = before.keys[s][k];
            if (key.compare(QStringLiteral("fuzzkey"), Qt::CaseInsensitive) == 0 &&
                before.sections[s].compare(section, Qt::CaseInsensitive) == 0)
                continue;
            fuzzCheck(afterEdit.value(before.sections[s], key) == before.values[s][k]);
        }
    }

    // Removing a section removes every copy of it.
    vd::IniFile removed = reread;
    removed.removeSection(section);
    fuzzCheck(!vd::IniFile::parse(removed.toBytes()).hasSection(section));
    return 0;
}
