#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLockFile>
#include <QString>

#include <functional>

// The reminder file syslib/msg.dat: a headerless run of 384-byte records that
// other copies of the program read as well, so its layout is kept byte for byte.
//
//   offset size  field
//      0     4   id (int32, little-endian): sequence number when added; never read
//      4   101   title: length byte (0-100) + code page 936 text
//    105     3   padding
//    108     4   kind (int32): 0 on a date, 1 daily, 2 weekly, 3 monthly
//    112     8   date (IEEE double): days since 1899-12-30, time as the fraction
//    120     4   parameter (int32): weekday 1 Monday .. 7 Sunday, or day 1-31
//    124   256   content: length byte (0-255) + code page 936 text
//    380     4   padding
//
// A trailing part shorter than a record is not a record. Records that come from
// disk keep their bytes; only what an edit changes is re-encoded.
namespace vd {

enum class ReminderKind : qint32 { OnDate = 0, Daily = 1, Weekly = 2, Monthly = 3 };

class ReminderRecord {
public:
    static constexpr int kSize = 384;
    static constexpr int kTitleBytes = 100;
    static constexpr int kContentBytes = 255;

    // A new record; the title and content are trimmed and cut to their limits.
    static ReminderRecord create(qint32 id, const QString& title, qint32 kind, double date, qint32 param,
                                 const QString& content);
    // Wraps exactly kSize bytes as read from the file.
    static ReminderRecord fromBytes(const QByteArray& bytes);

    const QByteArray& bytes() const { return bytes_; }

    qint32 id() const;
    // The stored title, trimmed. A damaged length byte reads at most the field.
    QString title() const;
    qint32 kind() const;
    double date() const;
    qint32 param() const;
    QString content() const;

    // The calendar day of the stored date-time; invalid when the value is not
    // a usable date (NaN, infinite, outside years 1-9999).
    QDate day() const;

    void setKind(qint32 kind);
    void setDate(double date);
    void setParam(qint32 param);
    void setContent(const QString& content);

private:
    ReminderRecord() : bytes_(kSize, '\0') {}
    QByteArray bytes_;
};

// The whole records of a file's bytes, in file order.
QList<ReminderRecord> parseReminders(const QByteArray& bytes);
QByteArray serializeReminders(const QList<ReminderRecord>& records);

// The code page 936 form a text is stored in: trimmed, then cut after the last
// whole character that fits in `maxBytes`.
QByteArray storedText(const QString& text, int maxBytes);
// A title as the file will give it back, for comparing titles.
QString storedTitle(const QString& title);

// Date-time <-> the file's day count.
double toFileDate(const QDateTime& time);
QDateTime fromFileDate(double date); // invalid when unusable

// The lock file msg.lock in a folder, held while one program rewrites msg.dat
// (the main program and the reminder library take the same lock). A lock left
// by a program that was killed is taken over as soon as its owner is known to
// be gone: when the file names a process that no longer runs, and when the file
// is empty because the owner died between creating it and writing its process
// id into it. Otherwise it is waited for, up to `waitMs`.
class ReminderLock {
public:
    explicit ReminderLock(const QString& folder, int waitMs = 10000);
    ReminderLock(const ReminderLock&) = delete;
    ReminderLock& operator=(const ReminderLock&) = delete;

    bool locked() const { return locked_; }

private:
    QLockFile file_;
    bool locked_ = false;
};

// Reads and rewrites msg.dat in a folder (the program's syslib/). Each call opens
// the file, does its work and closes it. Changes write the whole new file to
// tmp.dat and rename it over msg.dat, so one of the two always holds whole
// records; a lock file keeps two editors from interleaving their rewrites.
class ReminderFile {
public:
    explicit ReminderFile(QString syslibFolder);

    QString path() const;

    struct Result {
        bool ok = true;
        QString error; // empty when ok
    };

    // Every whole record; a missing file is an empty list.
    QList<ReminderRecord> read(Result* result = nullptr) const;

    // True when a record's trimmed title equals the title as it would be stored.
    bool contains(const QString& title) const;

    // Appends a record with the next id (whole records + 1). Refuses a title that
    // is already there (`duplicate` set, the file untouched).
    Result add(const QString& title, qint32 kind, double date, qint32 param, const QString& content,
               bool* duplicate = nullptr);

    // Gives every record with this title the new kind, date, parameter and content.
    Result change(const QString& title, qint32 kind, double date, qint32 param, const QString& content);

    // Drops every record with this title.
    Result remove(const QString& title);

private:
    // Under the lock: reads the whole records, lets `edit` change them and, when it
    // returns true, writes them to tmp.dat and renames that over msg.dat.
    Result update(const std::function<bool(QList<ReminderRecord>&)>& edit) const;

    QString folder_;
};

} // namespace vd
