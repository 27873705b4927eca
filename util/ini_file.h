#pragma once

#include "util/atomic_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Settings files in the Windows profile format: "[section]" lines and "key=value"
// lines. Files stay plain text an operator can read and edit: they are written in
// UTF-8 with Chinese names and values as they are; every line the program does not
// change (comments, unknown keys, spacing) is written back untouched. Lookups ignore
// letter case, surrounding blanks are not part of names or values, and the first of
// two equal sections or keys is the one that counts.
//
// Reading accepts what operators bring from elsewhere: CRLF line ends, a UTF-8 or
// UTF-16 byte order mark, and files in code page 936, also those whose bytes
// happen to be valid UTF-8 (decodeText() tells them apart). Written files keep
// the line ends they were read with (LF for a new file).
namespace vd {

class IniFile {
public:
    IniFile() = default;

    // The document in a file; a missing file, or one that cannot be read, gives an
    // empty document. Reading never creates the file. `found` tells whether the file
    // was there and readable.
    static IniFile load(const QString& path, bool* found = nullptr);

    static IniFile parse(const QByteArray& bytes);

    bool isEmpty() const { return lines_.empty(); }

    // Section names in file order, each once.
    QStringList sections() const;
    bool hasSection(const QString& section) const;
    // Keys of a section in file order, each once.
    QStringList keys(const QString& section) const;
    // The trimmed value; nothing when the section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // Changes the key in place, or adds it after the section's last key, or adds the
    // section at the end. Names and values are trimmed and line breaks in them become
    // spaces; a key is a plain word (no "=", not starting with "[", ";" or "#").
    void setValue(const QString& section, const QString& key, const QString& value);
    // Both return whether anything was removed.
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);

    // The file's text in UTF-8, without a byte order mark unless the next read
    // would take the text otherwise: text that itself starts with U+FEFF, or
    // whose UTF-8 bytes would read as code page 936.
    QByteArray toBytes() const;

    // Replaces the file in one atomic write.
    WriteResult save(const QString& path, FileAccess access = FileAccess::Shared) const;

private:
    struct Line {
        enum class Kind { Other, Section, Entry };
        Kind kind = Kind::Other;
        QString text; // as read, or as last written
        QString name; // section name or key, trimmed
        QString value;
    };

    // Index of the first section line with this name, or -1.
    qsizetype findSection(const QString& section) const;
    // One past the last line of the section that starts at `header`.
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findEntry(qsizetype header, const QString& key) const;

    std::vector<Line> lines_;
    bool crlf_ = false;
};

// Reads the file, lets `edit` change it and writes it back in one atomic write, so
// that the keys of one save land together. A file that exists but cannot be read
// is left alone and reported, so that a save never wipes what it could not see.
WriteResult updateIniFile(const QString& path, const std::function<void(IniFile&)>& edit,
                          FileAccess access = FileAccess::Shared);

} // namespace vd
