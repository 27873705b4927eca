// Feeds arbitrary bytes to the reminder file as msg.dat and runs one rewrite on
// it. Whatever the bytes, reading never overruns, the rewritten file holds whole
// records only, and every record the rewrite did not aim at keeps its bytes.
#include "reminders/due_reminders.h"
#include "reminders/reminder_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString syslib = dir.path() + QStringLiteral("/syslib");
    QDir().mkpath(syslib);
    if (size == 0)
        return 0;

    // The first byte picks the operation and the record it aims at; the rest is the file.
    const uint8_t op = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    {
        QFile file(syslib + QStringLiteral("/msg.dat"));
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    vd::ReminderFile reminders(syslib);
    const QList<vd::ReminderRecord> before = reminders.read();
    check(before.size() == bytes.size() / vd::ReminderRecord::kSize);
    const QDate today(2027, 4, 30);
    for (const vd::ReminderRecord& record : before) {
        (void)vd::isDueOn(record, today);
        (void)vd::dueText(record, today);
        (void)vd::scheduleText(record);
        (void)record.title();
        (void)record.content();
    }

    const QString target =
        before.isEmpty() ? QStringLiteral("新提醒") : before[(op >> 2) % before.size()].title();
    bool ok = false;
    switch (op & 3) {
    case 0:
        ok = reminders.add(target + QStringLiteral("x"), 1, 0.0, 0, QStringLiteral("内容")).ok;
        break;
    case 1:
        ok = reminders.change(target, 3, 46372.0, 31, QStringLiteral("改")).ok;
        break;
    case 2:
        ok = reminders.remove(target).ok;
        break;
    default:
        ok = reminders.add(target, 2, 0.0, 7, QString()).ok; // usually a duplicate
        break;
    }
    check(ok);

    // A refused add leaves the file as it was; anything written is whole records.
    const QByteArray afterBytes = readAll(reminders.path());
    if (afterBytes == bytes)
        return 0;
    check(afterBytes.size() % vd::ReminderRecord::kSize == 0);
    const QList<vd::ReminderRecord> after = vd::parseReminders(afterBytes);

    if ((op & 3) == 0 || (op & 3) == 3) {
        // An add keeps every old record and appends at most one.
        check(after.size() == before.size() || after.size() == before.size() + 1);
        for (qsizetype i = 0; i < before.size(); ++i)
            check(after[i].bytes() == before[i].bytes());
        return 0;
    }
    // A change or delete passes every record with another title through unchanged and in order.
    QList<QByteArray> untouchedBefore;
    QList<QByteArray> untouchedAfter;
    for (const vd::ReminderRecord& record : before)
        if (record.title() != target)
            untouchedBefore.append(record.bytes());
    for (const vd::ReminderRecord& record : after)
        if (record.title() != target)
            untouchedAfter.append(record.bytes());
    check(untouchedBefore == untouchedAfter);
    return 0;
}
