/*
 * Parses settings text into a list of lines, each marked as a section header, a key entry or other
 * text, and keeps each line's text so that lines nobody edits are written back as they were.
 * Lookups scan this list. findSection finds the first header with the name, sectionEnd finds the
 * next header, and findEntry finds the first matching key between the two. Edits rewrite or insert
 * Line records and set their text, and toBytes joins the texts with the line end found on reading.
 * updateIniFile reads, edits and writes atomically, and skips the write when the serialized bytes
 * do not change.
 */
#include "ini_file.h"

#include "util/codepage.h"
#include "util/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vd {
namespace {

// Qt's case-insensitive compare, used by every lookup and by the de-duplication in sections() and
// keys().
bool sameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// A name or value must stay on its line.
QString oneLine(const QString& text) {
    QString line = text;
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return trimmed(line);
}

enum class ReadOutcome { Read, Missing, Unreadable };

// A missing file is told apart from an unreadable one, so updateIniFile can create the first and
// refuse to overwrite the second. `error` is set only for Unreadable.
ReadOutcome readFile(const QString& path, QByteArray* bytes, QString* error) {
    QFile file(path);
    if (!file.exists())
        return ReadOutcome::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return ReadOutcome::Unreadable;
    }
    *bytes = file.readAll();
    // readAll can fail partway, and a cut-off buffer must not be parsed as the whole file.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return ReadOutcome::Unreadable;
    }
    return ReadOutcome::Read;
}

} // namespace

IniFile IniFile::load(const QString& path, bool* found) {
    QByteArray bytes;
    QString error;
    // Missing and Unreadable both give an empty document here, and the error text is dropped.
    const bool read = readFile(path, &bytes, &error) == ReadOutcome::Read;
    if (found)
        *found = read;
    return read ? parse(bytes) : IniFile();
}

IniFile IniFile::parse(const QByteArray& bytes) {
    IniFile ini;
    const QString text = decodeText(bytes);
    // A single CR LF anywhere makes every line be written with CR LF, even lines that ended in LF
    // alone.
    ini.crlf_ = text.contains(QLatin1String("\r\n"));
    QStringList rows = text.split(u'\n');
    // "a=1\n" splits into "a=1" and "", and dropping the empty row keeps the write from adding a
    // blank line. Empty bytes leave no lines at all.
    if (!rows.isEmpty() && rows.constLast().isEmpty())
        rows.removeLast(); // the final line break ends the last line
    for (QString& row : rows) {
        // A line's text never ends in a carriage return: one that did would come
        // back as a CR LF line end.
        while (row.endsWith(u'\r'))
            row.chop(1);
        Line line;
        line.text = row;
        const QString t = trimmed(row);
        // lastIndexOf lets a name hold "]": "[a]b]" gives close 4 and the name mid(1, 3) = "a]b".
        // "[]" is a section with an empty name.
        const qsizetype close = t.lastIndexOf(u']');
        const qsizetype equals = t.indexOf(u'=');
        if (t.startsWith(u'[') && close > 0) {
            line.kind = Line::Kind::Section;
            line.name = trimmed(t.mid(1, close - 1));
        } else if (!t.startsWith(u';') && !t.startsWith(u'#') && equals > 0) {
            line.kind = Line::Kind::Entry;
            line.name = trimmed(t.left(equals));
            line.value = trimmed(t.mid(equals + 1));
        }
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

qsizetype IniFile::findSection(const QString& section) const {
    const QString name = trimmed(section);
    for (qsizetype i = 0; i < qsizetype(lines_.size()); ++i) {
        if (lines_[i].kind == Line::Kind::Section && sameName(lines_[i].name, name))
            return i;
    }
    return -1;
}

// The last section runs to the end of the file. Lines in front of the first header belong to no
// section, so no key lookup finds them.
qsizetype IniFile::sectionEnd(qsizetype header) const {
    qsizetype end = header + 1;
    while (end < qsizetype(lines_.size()) && lines_[end].kind != Line::Kind::Section)
        ++end;
    return end;
}

qsizetype IniFile::findEntry(qsizetype header, const QString& key) const {
    const QString name = trimmed(key);
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Line::Kind::Entry && sameName(lines_[i].name, name))
            return i;
    }
    return -1;
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Line& line : lines_) {
        // Repeated headers are listed once, in the spelling of the first.
        if (line.kind == Line::Kind::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

bool IniFile::hasSection(const QString& section) const {
    return findSection(section) >= 0;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    const qsizetype header = findSection(section);
    if (header < 0)
        return names;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = lines_[i];
        if (line.kind == Line::Kind::Entry && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const qsizetype header = findSection(section);
    const qsizetype entry = header < 0 ? -1 : findEntry(header, key);
    if (entry < 0)
        return std::nullopt;
    return lines_[entry].value;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Line entry;
    entry.kind = Line::Kind::Entry;
    entry.name = oneLine(key);
    entry.value = oneLine(value);

    // The name passes through oneLine before the lookup so that it matches the header that would
    // be written: "a\nb" is looked up as "a b".
    const qsizetype header = findSection(oneLine(section));
    if (header < 0) {
        // No blank line is added in front of a new first section or after a line that is already
        // blank.
        if (!lines_.empty() && !trimmed(lines_.back().text).isEmpty())
            lines_.push_back(Line{}); // a blank line between sections
        Line head;
        head.kind = Line::Kind::Section;
        head.name = oneLine(section);
        head.text = u'[' + head.name + u']';
        lines_.push_back(std::move(head));
        entry.text = entry.name + u'=' + entry.value;
        lines_.push_back(std::move(entry));
        return;
    }
    const qsizetype existing = findEntry(header, entry.name);
    if (existing >= 0) {
        Line& line = lines_[existing];
        line.value = entry.value;
        // Only this line loses its spacing around "=", and the old value is replaced whole.
        line.text = line.name + u'=' + line.value; // keeps the file's spelling of the key
        return;
    }
    // After the section's last key, so that comments and blank lines that close the
    // section stay in front of the next one.
    qsizetype at = header + 1;
    const qsizetype end = sectionEnd(header);
    // With the header at 3, keys at 4 and 5 and a comment at 6, `at` ends at 6, so the new key
    // goes in front of the comment.
    for (qsizetype i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Line::Kind::Entry)
            at = i + 1;
    }
    entry.text = entry.name + u'=' + entry.value;
    lines_.insert(lines_.begin() + at, std::move(entry));
}

bool IniFile::removeKey(const QString& section, const QString& key) {
    const qsizetype header = findSection(section);
    if (header < 0)
        return false;
    bool removed = false;
    // The search repeats until nothing matches, so duplicate keys go too. Otherwise the second
    // copy would surface once the first was gone.
    for (qsizetype entry = findEntry(header, key); entry >= 0; entry = findEntry(header, key)) {
        lines_.erase(lines_.begin() + entry);
        removed = true;
    }
    return removed;
}

bool IniFile::removeSection(const QString& section) {
    bool removed = false;
    for (qsizetype header = findSection(section); header >= 0; header = findSection(section)) {
        // Erases the header and its lines up to the next header, for every header of that name.
        lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
        removed = true;
    }
    return removed;
}

QByteArray IniFile::toBytes() const {
    // Every line, the last included, gets a line end, so the output always ends with one.
    const QString eol = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const Line& line : lines_)
        text += line.text + eol;
    // Text that the next read would take otherwise keeps a byte order mark in
    // front: text that itself starts with U+FEFF, or whose UTF-8 bytes read as
    // code page 936.
    const QByteArray utf8 = text.toUtf8();
    if (decodeText(utf8) != text)
        return "\xEF\xBB\xBF" + utf8;
    return utf8;
}

WriteResult IniFile::save(const QString& path, FileAccess access) const {
    return writeFileAtomically(path, toBytes(), access);
}

WriteResult updateIniFile(const QString& path, const std::function<void(IniFile&)>& edit, FileAccess access) {
    QByteArray bytes;
    QString error;
    // A missing file parses as an empty document, so the edit creates the file. Only an unreadable
    // file stops here.
    const ReadOutcome outcome = readFile(path, &bytes, &error);
    if (outcome == ReadOutcome::Unreadable) {
        return WriteResult::failure(
            QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(path), error));
    }
    IniFile ini = IniFile::parse(bytes);
    // Comparing with the re-serialized document rather than the raw bytes means that a change of
    // line ends or encoding by itself never causes a write.
    const QByteArray before = ini.toBytes();
    edit(ini);
    // Nothing changed: leave the file (or its absence) alone.
    if (ini.toBytes() == before)
        return WriteResult::success();
    return ini.save(path, access);
}

} // namespace vd
