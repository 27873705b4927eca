/*
 * Makes the once-a-day backup. run takes a lock shared between programs and reads the state file;
 * when the day is still due, it copies both databases with backupShop into a file named after the
 * day and checks both copies. Old copies are pruned only after a good copy, and the attempt is
 * saved in the ini state. copyName, dayOf and copies tie files to days, daysToRemove is the
 * retention rule that prune applies, and status turns a saved State into the status-line text.
 * jobForToday gathers the settings on the calling thread so that run needs nothing else.
 */
#include "data/daily_backup.h"

#include "data/settings.h"
#include "util/ini_file.h"
#include "util/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>

namespace vd::daily_backup {
namespace {

const QString kSection = QStringLiteral("Backup");
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// A missing key, or text not in yyyy-MM-dd form, gives an invalid QDate, which readState keeps as
// never.
QDate dateValue(const IniFile& ini, const char* key) {
    return QDate::fromString(ini.value(kSection, QString::fromLatin1(key)).value_or(QString()).trimmed(),
                             kDayFormat);
}

// Thrown by the copy's progress to stop it.
struct Stopped {};

Outcome failed(const QString& error) {
    Outcome outcome;
    outcome.result = Outcome::Result::Failed;
    outcome.error = error;
    return outcome;
}

// A copy and its picture copy always go together; errors from QFile::remove are ignored.
void removeCopy(const QString& file) {
    QFile::remove(file);
    QFile::remove(pictureBackupName(file));
}

} // namespace

QString defaultFolder() {
    return QDir::cleanPath(programPath(QStringLiteral("backup")));
}

QString folder() {
    const QString chosen = settings::SystemParameters::autopath();
    // An empty `autopath` falls back to backup/ in the program folder.
    if (chosen.isEmpty())
        return defaultFolder();
    // A relative folder is taken from the program folder, as every other file is.
    return QDir::cleanPath(QDir(programFolder()).absoluteFilePath(chosen));
}

QString copyName(const QDate& day) {
    return day.toString(kDayFormat) + QStringLiteral(".db");
}

std::optional<QDate> dayOf(const QString& fileName) {
    // The anchors reject "2024-03-05.piclib.db" and any other name; fromString then rejects
    // impossible dates such as 2024-02-30.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})\\.db$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(match.captured(1), kDayFormat);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

std::vector<Copy> copies(const QString& folder) {
    std::vector<Copy> found;
    const QDir dir(folder);
    // Picture copies pass the "*.db" filter but fail dayOf, so each day appears once with the
    // picture copy's size added.
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.db")}, QDir::Files)) {
        const std::optional<QDate> day = dayOf(file.fileName());
        if (!day)
            continue;
        const QFileInfo pictures(pictureBackupName(file.filePath()));
        found.push_back({*day, file.filePath(), file.size() + (pictures.isFile() ? pictures.size() : 0)});
    }
    std::sort(found.begin(), found.end(), [](const Copy& a, const Copy& b) { return a.day > b.day; });
    return found;
}

// Sorts the list newest first and drops duplicates. A day stays when it is among the first `daily`
// days, or when it is the first (latest) day met in a month whose rank is within `monthly`.
// Example with daily 2, monthly 2 and the days Mar 5, Mar 4, Mar 3, Feb 20 and Jan 9: Mar 5 and
// Mar 4 stay as daily copies, and Mar 5 also opens March as month 1. Mar 3 goes, Feb 20 opens
// month 2 and stays, and Jan 9 is month 3 and goes.
QList<QDate> daysToRemove(QList<QDate> days, const Retention& retention) {
    std::sort(days.begin(), days.end(), std::greater<>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    QList<QDate> removed;
    // The key keeps months of different years apart: 2024-03 gives 2024 * 12 + 3 = 24291.
    QSet<int> months; // year * 12 + month of every month met so far
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QDate day = days.at(i);
        bool keep = i < retention.daily;
        // The first day met in a month is that month's latest copy.
        const int month = day.year() * 12 + day.month();
        if (!months.contains(month)) {
            months.insert(month);
            keep = keep || months.size() <= retention.monthly;
        }
        if (!keep)
            removed.prepend(day);
    }
    return removed;
}

QStringList prune(const QString& folder, const Retention& retention) {
    QList<QDate> days;
    for (const Copy& copy : copies(folder))
        days << copy.day;
    QStringList removed;
    const QDir dir(folder);
    for (const QDate& day : daysToRemove(days, retention)) {
        const QString file = dir.filePath(copyName(day));
        removeCopy(file);
        removed << file;
    }
    return removed;
}

QString stateFile() {
    return programPath(QStringLiteral("syslib/backup.ini"));
}

// A missing file or missing keys give invalid dates and an empty failure, and such a state is due
// at once.
State readState(const QString& file) {
    const IniFile ini = IniFile::load(file);
    State state;
    state.lastAttempt = dateValue(ini, "lastrun");
    state.lastGood = dateValue(ini, "lastgood");
    state.failure = ini.value(kSection, QStringLiteral("failure")).value_or(QString()).trimmed();
    return state;
}

WriteResult writeState(const State& state, const QString& file) {
    // An invalid date is written as empty text, which reads back as invalid.
    return updateIniFile(file, [&state](IniFile& ini) {
        ini.setValue(kSection, QStringLiteral("lastrun"), state.lastAttempt.toString(kDayFormat));
        ini.setValue(kSection, QStringLiteral("lastgood"), state.lastGood.toString(kDayFormat));
        // One line: the reason may hold several.
        ini.setValue(kSection, QStringLiteral("failure"), QString(state.failure).replace(u'\n', u' '));
    });
}

// Any other day, earlier or later, counts as due.
bool isDue(const State& state, const QDate& today) {
    return state.lastAttempt != today;
}

Status status(const State& state, const QDate& today, bool onServer, const QString& folder) {
    if (onServer)
        return {QStringLiteral("数据备份由数据库服务器负责"), false, {}};
    Status status;
    status.text = QStringLiteral("最近备份：") +
                  (state.lastGood.isValid() ? state.lastGood.toString(kDayFormat) : QStringLiteral("尚无"));
    const bool lastFailed = !state.failure.isEmpty();
    // Example: a last good copy on 2024-03-01 with today 2024-03-09 is 8 days old and raises the
    // alarm; 7 days does not.
    status.alarm = lastFailed || !state.lastGood.isValid() || state.lastGood.daysTo(today) > 7;
    if (lastFailed)
        status.detail = QStringLiteral("%1 的自动备份失败：%2")
                            .arg(state.lastAttempt.toString(kDayFormat), state.failure);
    else if (!folder.isEmpty())
        status.detail = QStringLiteral("自动备份文件夹：%1").arg(QDir::toNativeSeparators(folder));
    return status;
}

Job jobForToday(const DbConfig& config, const QDate& today) {
    Job job;
    job.config = config;
    job.folder = folder();
    job.today = today;
    job.stateFile = stateFile();
    return job;
}

Outcome run(const Job& job, const std::atomic<bool>* cancel) {
    // A PostgreSQL job returns NotDue without touching any file.
    if (job.config.backend != Backend::Sqlite)
        return {};
    try {
        // One program of the shop at a time; the other finds the day done.
        QDir().mkpath(QFileInfo(job.stateFile).absolutePath());
        QLockFile lock(job.stateFile + QStringLiteral(".lock"));
        lock.setStaleLockTime(0); // a long copy is not stale; a dead program's lock is
        // A wait of 0 means no waiting: while another program holds the lock, this run reports
        // NotDue.
        if (!lock.tryLock(0))
            return {};
        State state = readState(job.stateFile);
        if (!isDue(state, job.today))
            return {};

        const QString target = QDir(job.folder).filePath(copyName(job.today));
        QString error;
        bool good = QDir().mkpath(job.folder);
        if (!good)
            error = QStringLiteral("无法建立备份文件夹 %1").arg(QDir::toNativeSeparators(job.folder));
        // What this run wrote goes when it fails; a copy of that name from an
        // earlier run (a clock set back) stays unless this run replaced it.
        const bool earlier = QFileInfo::exists(target);
        bool written = false;
        try {
            // When cancel is set, the progress callback throws Stopped out of backupShop; the
            // state is not written, so the next start tries again.
            good = good && backupShop(job.config, target, &error, [cancel](int, int) {
                       if (cancel && cancel->load())
                           throw Stopped{};
                   });
            written = good;
        } catch (const Stopped&) {
            Outcome outcome;
            outcome.result = Outcome::Result::Cancelled;
            return outcome;
        }
        // Both the main copy and its picture copy must pass checkBackupCopy; the first one that
        // fails leaves its reason in error.
        good = good && checkBackupCopy(target, &error) && checkBackupCopy(pictureBackupName(target), &error);

        // Set for success and failure alike, so a failed day is not tried again until the next
        // day.
        state.lastAttempt = job.today;
        Outcome outcome;
        if (good) {
            state.lastGood = job.today;
            state.failure.clear();
            outcome.result = Outcome::Result::Done;
            outcome.file = target;
            // Old copies go only once a new one is good.
            outcome.removed = prune(job.folder, job.retention);
        } else {
            // A copy that failed its check is no backup: it does not stay to be restored.
            if (written || !earlier)
                removeCopy(target);
            state.failure = error;
            outcome = failed(error);
        }
        // A state that cannot be saved only logs a warning; the outcome still reports the backup
        // itself.
        if (const WriteResult written = writeState(state, job.stateFile); !written.ok())
            qWarning("Daily backup: the state could not be saved: %s", qPrintable(written.error()));
        return outcome;
    } catch (const std::exception& e) {
        return failed(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return failed(QStringLiteral("未知错误"));
    }
}

} // namespace vd::daily_backup
