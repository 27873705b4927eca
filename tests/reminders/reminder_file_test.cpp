/*
 * Tests ReminderFile's fixed-size records in syslib/msg.dat by comparing the file's bytes with
 * records laid out by hand, and also tests ReminderLock, storedText and the file date conversions.
 * Each test gets a fresh temporary directory, and syslib is created either by the code under test
 * or by writeBytes. The byte checks pin the record layout, the ids given on add, and how texts are
 * trimmed and cut. They also pin matching by trimmed title, rewrites that keep unrelated bytes, a
 * partial tail, a missing file and stale lock files.
 */
#include "reminders/reminder_file.h"

#include "util/codepage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace vd {
namespace {

class ReminderFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString syslib() const { return dir_.path() + QStringLiteral("/syslib"); }
    QString msgPath() const { return syslib() + QStringLiteral("/msg.dat"); }

    // A missing file reads as no bytes, the same as an empty one.
    QByteArray fileBytes() const {
        QFile file(msgPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeBytes(const QByteArray& bytes) const {
        QDir().mkpath(syslib());
        QFile file(msgPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A record laid out by hand, independent of the code under test.
    static QByteArray record(qint32 id, const QByteArray& title, qint32 kind, double date, qint32 param,
                             const QByteArray& content) {
        // All fields are little-endian, and every other byte stays zero. The id is at 0. The title
        // length is at 4, with up to 100 title bytes from 5. The kind is at 108 and the date's
        // bits are at 112. The param is at 120. The content length is at 124, with up to 255
        // content bytes from 125.
        QByteArray bytes(ReminderRecord::kSize, '\0');
        qToLittleEndian<qint32>(id, bytes.data());
        bytes[4] = static_cast<char>(title.size());
        std::memcpy(bytes.data() + 5, title.constData(), static_cast<size_t>(title.size()));
        qToLittleEndian<qint32>(kind, bytes.data() + 108);
        // Copying the bits keeps NaN and infinity patterns exact.
        quint64 bits = 0;
        std::memcpy(&bits, &date, sizeof bits);
        qToLittleEndian<quint64>(bits, bytes.data() + 112);
        qToLittleEndian<qint32>(param, bytes.data() + 120);
        bytes[124] = static_cast<char>(content.size());
        std::memcpy(bytes.data() + 125, content.constData(), static_cast<size_t>(content.size()));
        return bytes;
    }

    QTemporaryDir dir_;
};

TEST_F(ReminderFileTest, AddsCreateTheFolderAndAppendExactRecords) {
    ReminderFile file(syslib());
    // 2026-12-16 12:00 is day 46372.5.
    ASSERT_TRUE(file.add(QStringLiteral("  交房租 "), 0, 46372.5, 1, QStringLiteral(" 月底前交 ")).ok);
    const QByteArray first =
        record(1, toAnsi(QStringLiteral("交房租")), 0, 46372.5, 1, toAnsi(QStringLiteral("月底前交")));
    EXPECT_EQ(fileBytes(), first);

    ASSERT_TRUE(file.add(QStringLiteral("Weekly"), 2, 0.0, 7, QString()).ok);
    EXPECT_EQ(fileBytes(), first + record(2, "Weekly", 2, 0.0, 7, ""));
    // No tmp.dat is left in syslib after an add.
    EXPECT_FALSE(QFile::exists(syslib() + QStringLiteral("/tmp.dat")));
}

TEST_F(ReminderFileTest, DeleteThenAddKeepsOtherRecordsByteForByte) {
    // Stray bytes in the padding and behind the texts must survive a rewrite.
    QByteArray a = record(1, "a", 1, 0, 0, "x");
    QByteArray b = record(2, "b", 3, 0, 31, "y");
    QByteArray c = record(3, "c", 2, 0, 5, "z");
    // Offset 106 lies in the gap after the title field, 200 is inside b's content field past its
    // one byte, and 383 is c's last byte.
    a[106] = '\x7f';
    b[200] = '\x01';
    c[383] = '\x55';
    writeBytes(a + b + c);

    ReminderFile file(syslib());
    // The name is trimmed before matching.
    ASSERT_TRUE(file.remove(QStringLiteral(" a ")).ok);
    EXPECT_EQ(fileBytes(), b + c);

    ASSERT_TRUE(file.add(QStringLiteral("d"), 1, 0, 0, QString()).ok);
    // The id counts whole records, so it repeats the last old one.
    EXPECT_EQ(fileBytes(), b + c + record(3, "d", 1, 0, 0, ""));

    // Only c is rewritten. b and d keep their bytes, and c keeps id 3 and its title while kind,
    // param and content change.
    ASSERT_TRUE(file.change(QStringLiteral("c"), 3, 0, 9, QStringLiteral("new")).ok);
    const QByteArray bytes = fileBytes();
    EXPECT_EQ(bytes.left(384), b);
    EXPECT_EQ(bytes.mid(768), record(3, "d", 1, 0, 0, ""));
    const ReminderRecord changed = parseReminders(bytes)[1];
    EXPECT_EQ(changed.id(), 3);
    EXPECT_EQ(changed.title(), QStringLiteral("c"));
    EXPECT_EQ(changed.kind(), 3);
    EXPECT_EQ(changed.param(), 9);
    EXPECT_EQ(changed.content(), QStringLiteral("new"));
}

TEST_F(ReminderFileTest, ChangeAndRemoveApplyToEveryDuplicate) {
    // "dup " matches "dup" once trimmed, while " other" matches neither and reads back trimmed.
    writeBytes(record(1, "dup", 1, 0, 0, "1") + record(2, " other", 1, 0, 0, "2") +
               record(3, "dup ", 1, 0, 0, "3"));
    ReminderFile file(syslib());
    // A change reaches every matching record, not only the first.
    ASSERT_TRUE(file.change(QStringLiteral("dup"), 3, 0, 2, QStringLiteral("both")).ok);
    const auto records = file.read();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].content(), QStringLiteral("both"));
    EXPECT_EQ(records[1].content(), QStringLiteral("2"));
    EXPECT_EQ(records[2].content(), QStringLiteral("both"));

    ASSERT_TRUE(file.remove(QStringLiteral("dup")).ok);
    ASSERT_EQ(file.read().size(), 1);
    EXPECT_EQ(file.read()[0].title(), QStringLiteral("other"));
}

TEST_F(ReminderFileTest, PartialTailIsNotARecordAndIsDroppedOnRewrite) {
    const QByteArray whole = record(1, "a", 1, 0, 0, "") + record(2, "b", 1, 0, 0, "");
    // 100 trailing bytes are too few for a third 384-byte record.
    writeBytes(whole + QByteArray(100, '\x33'));
    ReminderFile file(syslib());
    ASSERT_EQ(file.read().size(), 2);
    // Two whole records give id 3, and the tail is not kept in front of the new record.
    ASSERT_TRUE(file.add(QStringLiteral("c"), 1, 0, 0, QString()).ok);
    EXPECT_EQ(fileBytes(), whole + record(3, "c", 1, 0, 0, ""));
}

TEST_F(ReminderFileTest, LongChineseTitleIsCutAtACharacterAndThenRefused) {
    const QString title = QString(60, QChar(0x63D0)); // 提 x 60, 120 bytes
    ReminderFile file(syslib());
    bool duplicate = true;
    // The 120-byte title is cut to 100 bytes, which is 50 whole characters, and duplicate comes
    // back false.
    ASSERT_TRUE(file.add(title, 1, 0, 0, QString(), &duplicate).ok);
    EXPECT_FALSE(duplicate);
    const QByteArray bytes = fileBytes();
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 100);
    EXPECT_EQ(file.read()[0].title(), QString(50, QChar(0x63D0)));

    // Equal as stored, so a second add is refused and the file stays as it was.
    ASSERT_TRUE(file.add(title + QStringLiteral("后缀"), 1, 0, 0, QString(), &duplicate).ok);
    // The add is refused yet still reports ok, so only the flag tells the caller.
    EXPECT_TRUE(duplicate);
    EXPECT_EQ(fileBytes(), bytes);
    // contains trims the name and cuts it as it would be stored before comparing.
    EXPECT_TRUE(file.contains(QStringLiteral("  ") + title));
}

TEST_F(ReminderFileTest, TextsAreCutBetweenCharactersNotInside) {
    // 99 ASCII bytes + a two-byte character: the character does not fit.
    const QString title = QString(99, QLatin1Char('a')) + QStringLiteral("中");
    // 99 + 2 = 101 bytes is over 100, so the whole character goes.
    EXPECT_EQ(storedText(title, 100), QByteArray(99, 'a'));
    // A 255-byte content limit with a character straddling it.
    const QString content = QString(128, QChar(0x4E2D));
    // 128 characters take 256 bytes. 127 of them fill 254 bytes, and the next would need bytes 255
    // and 256.
    EXPECT_EQ(storedText(content, 255).size(), 254);
    EXPECT_EQ(storedText(QStringLiteral(" \t x \r\n"), 255), QByteArray("x"));
}

TEST_F(ReminderFileTest, DuplicateIgnoresSurroundingBlanksOnly) {
    ReminderFile file(syslib());
    ASSERT_TRUE(file.add(QStringLiteral("Rent"), 1, 0, 0, QString()).ok);
    bool duplicate = false;
    ASSERT_TRUE(file.add(QStringLiteral("  Rent\t"), 1, 0, 0, QString(), &duplicate).ok);
    EXPECT_TRUE(duplicate);
    // Case counts, so "rent" is stored as a second record.
    ASSERT_TRUE(file.add(QStringLiteral("rent"), 1, 0, 0, QString(), &duplicate).ok);
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(file.read().size(), 2);
}

TEST_F(ReminderFileTest, MissingFileReadsEmptyAndChangeDoesNothing) {
    ReminderFile file(syslib());
    ReminderFile::Result result;
    // A missing file is not an error: read reports ok with no records.
    EXPECT_TRUE(file.read(&result).isEmpty());
    EXPECT_TRUE(result.ok);
    // change and remove succeed without creating the file.
    EXPECT_TRUE(file.change(QStringLiteral("x"), 1, 0, 0, QString()).ok);
    EXPECT_TRUE(file.remove(QStringLiteral("x")).ok);
    EXPECT_FALSE(QFile::exists(msgPath()));
}

TEST_F(ReminderFileTest, DeletingTheLastRecordLeavesAnEmptyFile) {
    ReminderFile file(syslib());
    ASSERT_TRUE(file.add(QStringLiteral("only"), 1, 0, 0, QString()).ok);
    ASSERT_TRUE(file.remove(QStringLiteral("only")).ok);
    // The file stays and is emptied, not deleted.
    EXPECT_TRUE(QFile::exists(msgPath()));
    EXPECT_EQ(QFileInfo(msgPath()).size(), 0);
}

// An editor killed between creating msg.lock and writing its process id into
// it leaves an empty lock file that no process holds. The next change takes it
// over at once (the moment a live owner needs to lock a file it has just
// created aside), not after the 30 s a lock file without an owner is trusted.
TEST_F(ReminderFileTest, EmptyLockLeftByAKilledEditorIsTakenOverAtOnce) {
    // An hour-old and a just-made empty lock are both taken over, so the age of the file does not
    // matter.
    for (const int ageSeconds : {3600, 0}) {
        SCOPED_TRACE(ageSeconds);
        ASSERT_TRUE(QDir().mkpath(syslib()));
        QFile lock(syslib() + QStringLiteral("/msg.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
        lock.close();
        QElapsedTimer took;
        took.start();
        ReminderFile file(syslib());
        const ReminderFile::Result added = file.add(QStringLiteral("提醒%1").arg(ageSeconds), 1, 0, 0, {});
        EXPECT_TRUE(added.ok) << added.error.toStdString();
        EXPECT_LT(took.elapsed(), 3000);
        // The lock file is gone once the add ends.
        EXPECT_FALSE(QFile::exists(lock.fileName()));
    }
    EXPECT_EQ(ReminderFile(syslib()).read().size(), 2);
}

// An empty lock file that a running program still holds (it has created the
// file and not yet written into it) is not taken from it, however old.
TEST_F(ReminderFileTest, EmptyLockThatARunningProgramHoldsIsWaitedFor) {
    ASSERT_TRUE(QDir().mkpath(syslib()));
    const QString path = syslib() + QStringLiteral("/msg.lock");
    QLockFile held(path);
    // This process holds the lock through QLockFile, then empties and ages the file so it looks
    // like the leftover above.
    ASSERT_TRUE(held.tryLock(0));
    QFile lock(path);
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.resize(0));
    ASSERT_TRUE(
        lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    lock.close();
    // While the holder is alive, the lock is refused and the file is left. Once it is released,
    // the same lock is taken.
    EXPECT_FALSE(ReminderLock(syslib(), 300).locked());
    EXPECT_TRUE(QFile::exists(path));
    held.unlock();
    EXPECT_TRUE(ReminderLock(syslib(), 300).locked());
}

TEST(ReminderRecordTest, DamagedFieldsReadWithinTheRecord) {
    // Every byte is 0xff, so both length bytes read 255 and every number field is all ones.
    QByteArray bytes(ReminderRecord::kSize, '\xff');
    const ReminderRecord record = ReminderRecord::fromBytes(bytes);
    // Length bytes of 255 read at most the field's capacity.
    EXPECT_LE(toAnsi(record.title()).size(), 100);
    EXPECT_LE(toAnsi(record.content()).size(), 255);
    // All ones read as an int32 is -1.
    EXPECT_EQ(record.kind(), -1);
    EXPECT_FALSE(record.day().isValid()); // all-ones is a NaN
}

TEST(ReminderRecordTest, FileDatesConvertBothWaysAndRejectUnusableValues) {
    // Day 0 is 1899-12-30 at midnight, and the fraction is the time of day, so .75 is 18:00.
    EXPECT_EQ(fromFileDate(0.0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(fromFileDate(46372.75), QDateTime(QDate(2026, 12, 16), QTime(18, 0)));
    // For a negative value the whole part gives the day, and the fraction still counts forward
    // from that day's midnight. So -1.25 is 06:00 on the day before day 0.
    EXPECT_EQ(fromFileDate(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(toFileDate(QDateTime(QDate(2026, 12, 16), QTime(18, 0))), 46372.75);
    // NaN, the infinities and ±1e300 are refused. So are 2958466.0, the day after 9999-12-31, and
    // -693594.0, the day before 0001-01-01.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 1e300, -1e300, 2958466.0, -693594.0})
        EXPECT_FALSE(fromFileDate(bad).isValid()) << bad;
    // The two ends of the range still convert.
    EXPECT_EQ(fromFileDate(2958465.5).date(), QDate(9999, 12, 31));
    EXPECT_EQ(fromFileDate(-693593.0).date(), QDate(1, 1, 1));
}

} // namespace
} // namespace vd
