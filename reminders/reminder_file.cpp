#include "reminders/reminder_file.h"

#include "util/atomic_file.h"
#include "util/codepage.h"
#include "util/values.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vd {
namespace {

constexpr int kIdAt = 0;
constexpr int kTitleAt = 4;
constexpr int kKindAt = 108;
constexpr int kDateAt = 112;
constexpr int kParamAt = 120;
constexpr int kContentAt = 124;

const QDate& epoch() {
    static const QDate day(1899, 12, 30);
    return day;
}

// 0001-01-01 and 9999-12-31 as day counts from the epoch.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958466.0;

qint32 readInt(const QByteArray& bytes, int at) {
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

void writeInt(QByteArray& bytes, int at, qint32 value) {
    qToLittleEndian<qint32>(value, bytes.data() + at);
}

// A length-prefixed string field of `capacity` text bytes.
QString readShortString(const QByteArray& bytes, int at, int capacity) {
    const int length = std::min<int>(static_cast<unsigned char>(bytes.at(at)), capacity);
    return trimmed(fromAnsi(bytes.mid(at + 1, length)));
}

void writeShortString(QByteArray& bytes, int at, int capacity, const QByteArray& text) {
    std::memset(bytes.data() + at, 0, static_cast<size_t>(capacity) + 1);
    bytes[at] = static_cast<char>(text.size());
    std::memcpy(bytes.data() + at + 1, text.constData(), static_cast<size_t>(text.size()));
}

} // namespace

QByteArray storedText(const QString& text, int maxBytes) {
    const QString clean = trimmed(text);
    QByteArray out = toAnsi(clean);
    if (out.size() <= maxBytes)
        return out;
    // Code page 936 is stateless, so the bytes of a prefix are the prefix's
    // characters encoded one by one; stop before the one that would not fit.
    out.clear();
    for (qsizetype i = 0; i < clean.size();) {
        const qsizetype width = clean.at(i).isHighSurrogate() && i + 1 < clean.size() ? 2 : 1;
        const QByteArray one = toAnsi(clean.mid(i, width));
        if (out.size() + one.size() > maxBytes)
            break;
        out += one;
        i += width;
    }
    return out;
}

QString storedTitle(const QString& title) {
    return trimmed(fromAnsi(storedText(title, ReminderRecord::kTitleBytes)));
}

double toFileDate(const QDateTime& time) {
    return static_cast<double>(epoch().daysTo(time.date())) + time.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromFileDate(double date) {
    if (!std::isfinite(date) || date < kFirstDay || date >= kLastDay)
        return {};
    // The whole part counts days (towards zero, also before the epoch); the
    // fraction's size is the time of day.
    const double whole = std::trunc(date);
    const QDate day = epoch().addDays(static_cast<qint64>(whole));
    const auto msecs =
        static_cast<int>(std::min(std::round(std::fabs(date - whole) * 86400000.0), 86399999.0));
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(msecs));
}

ReminderRecord ReminderRecord::create(qint32 id, const QString& title, qint32 kind, double date, qint32 param,
                                      const QString& content) {
    ReminderRecord record;
    writeInt(record.bytes_, kIdAt, id);
    writeShortString(record.bytes_, kTitleAt, kTitleBytes, storedText(title, kTitleBytes));
    record.setKind(kind);
    record.setDate(date);
    record.setParam(param);
    record.setContent(content);
    return record;
}

ReminderRecord ReminderRecord::fromBytes(const QByteArray& bytes) {
    Q_ASSERT(bytes.size() == kSize);
    ReminderRecord record;
    record.bytes_ = bytes;
    return record;
}

qint32 ReminderRecord::id() const {
    return readInt(bytes_, kIdAt);
}
QString ReminderRecord::title() const {
    return readShortString(bytes_, kTitleAt, kTitleBytes);
}
qint32 ReminderRecord::kind() const {
    return readInt(bytes_, kKindAt);
}
qint32 ReminderRecord::param() const {
    return readInt(bytes_, kParamAt);
}
QString ReminderRecord::content() const {
    return readShortString(bytes_, kContentAt, kContentBytes);
}

double ReminderRecord::date() const {
    double value = 0;
    const auto bits = qFromLittleEndian<quint64>(bytes_.constData() + kDateAt);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QDate ReminderRecord::day() const {
    return fromFileDate(date()).date();
}

void ReminderRecord::setKind(qint32 kind) {
    writeInt(bytes_, kKindAt, kind);
}
void ReminderRecord::setParam(qint32 param) {
    writeInt(bytes_, kParamAt, param);
}

void ReminderRecord::setDate(double date) {
    quint64 bits = 0;
    std::memcpy(&bits, &date, sizeof bits);
    qToLittleEndian<quint64>(bits, bytes_.data() + kDateAt);
}

void ReminderRecord::setContent(const QString& content) {
    writeShortString(bytes_, kContentAt, kContentBytes, storedText(content, kContentBytes));
}

QList<ReminderRecord> parseReminders(const QByteArray& bytes) {
    QList<ReminderRecord> records;
    const qsizetype count = bytes.size() / ReminderRecord::kSize;
    records.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        records.append(
            ReminderRecord::fromBytes(bytes.mid(i * ReminderRecord::kSize, ReminderRecord::kSize)));
    return records;
}

QByteArray serializeReminders(const QList<ReminderRecord>& records) {
    QByteArray out;
    out.reserve(records.size() * ReminderRecord::kSize);
    for (const ReminderRecord& record : records)
        out += record.bytes();
    return out;
}

ReminderFile::ReminderFile(QString syslibFolder) : folder_(std::move(syslibFolder)) {
    if (!folder_.endsWith(QLatin1Char('/')))
        folder_ += QLatin1Char('/');
}

QString ReminderFile::path() const {
    return folder_ + QStringLiteral("msg.dat");
}

QList<ReminderRecord> ReminderFile::read(Result* result) const {
    QFile file(path());
    if (!file.exists())
        return {};
    const auto failed = [&] {
        if (result)
            *result = {false, QStringLiteral("无法读取提醒文件：%1").arg(file.errorString())};
        return QList<ReminderRecord>();
    };
    if (!file.open(QIODevice::ReadOnly))
        return failed();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed();
    return parseReminders(bytes);
}

bool ReminderFile::contains(const QString& title) const {
    const QString wanted = storedTitle(title);
    for (const ReminderRecord& record : read())
        if (record.title() == wanted)
            return true;
    return false;
}

namespace {

// The longest a live owner may plausibly take between creating the lock file
// and locking it (two system calls in a row).
constexpr qint64 kLockCreationMs = 1000;

// Removes a lock file that holds nothing and that no live process has locked.
// The owner of a lock file creates it, then at once puts an flock on it that it
// keeps until it removes the file, and only then writes its process id into it.
// An empty file that nobody holds the flock of, past that first moment, was
// left by an owner that died before writing: it is stale now, not 30 s later.
bool removeAbandonedEmptyLock(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.size() != 0 ||
        info.lastModified().msecsTo(QDateTime::currentDateTime()) < kLockCreationMs)
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat held {};
    struct stat named {};
    // Still the same empty file under the flock: nobody took it over meanwhile.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_size == 0 &&
        ::stat(name.constData(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
        removed = ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

ReminderFile::Result failed(const QString& message) {
    return {false, message};
}

} // namespace

ReminderLock::ReminderLock(const QString& folder, int waitMs)
    : file_(QDir(folder).filePath(QStringLiteral("msg.lock"))) {
    const QString path = QDir(folder).filePath(QStringLiteral("msg.lock"));
    // A lock file naming a process that is gone is taken over by QLockFile
    // itself; the stale time is only the last resort for an unreadable file.
    file_.setStaleLockTime(30000);
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (file_.tryLock(0)) {
            locked_ = true;
            return;
        }
        if (file_.error() != QLockFile::LockFailedError)
            return;
        if (removeAbandonedEmptyLock(path))
            continue;
        if (deadline.hasExpired())
            return;
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 1, 50)));
    }
}

ReminderFile::Result ReminderFile::update(const std::function<bool(QList<ReminderRecord>&)>& edit) const {
    const ReminderLock lock(folder_);
    if (!lock.locked())
        return failed(QStringLiteral("提醒文件正被另一个窗口修改，请稍后再试"));
    Result result;
    QList<ReminderRecord> records = read(&result);
    if (!result.ok || !edit(records))
        return result;
    // The work copy tmp.dat is renamed over msg.dat in one step; msg.dat is never deleted first.
    const WriteResult written =
        replaceFileThroughWorkCopy(path(), folder_ + QStringLiteral("tmp.dat"), serializeReminders(records));
    return written ? Result{} : failed(written.error());
}

ReminderFile::Result ReminderFile::add(const QString& title, qint32 kind, double date, qint32 param,
                                       const QString& content, bool* duplicate) {
    if (duplicate)
        *duplicate = false;
    if (!QDir().mkpath(folder_))
        return failed(QStringLiteral("无法创建文件夹：%1").arg(folder_));
    const QString wanted = storedTitle(title);
    return update([&](QList<ReminderRecord>& records) {
        for (const ReminderRecord& record : records) {
            if (record.title() == wanted) {
                if (duplicate)
                    *duplicate = true;
                return false;
            }
        }
        const auto id = static_cast<qint32>(records.size() + 1);
        records.append(ReminderRecord::create(id, title, kind, date, param, content));
        return true;
    });
}

ReminderFile::Result ReminderFile::change(const QString& title, qint32 kind, double date, qint32 param,
                                          const QString& content) {
    if (!QFile::exists(path()))
        return {};
    const QString wanted = trimmed(title);
    return update([&](QList<ReminderRecord>& records) {
        for (ReminderRecord& record : records) {
            if (record.title() != wanted)
                continue;
            record.setKind(kind);
            record.setDate(date);
            record.setParam(param);
            record.setContent(content);
        }
        return true;
    });
}

ReminderFile::Result ReminderFile::remove(const QString& title) {
    if (!QFile::exists(path()))
        return {};
    const QString wanted = trimmed(title);
    return update([&](QList<ReminderRecord>& records) {
        records.removeIf([&](const ReminderRecord& record) { return record.title() == wanted; });
        return true;
    });
}

} // namespace vd
