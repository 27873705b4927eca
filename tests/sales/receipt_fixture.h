/*
 * Gives the receipt tests a small shop. The database comes from DbFixture, and the program folder
 * is the fixture's folder, with a syslib subfolder. fillShop stores one member, a sale, a recharge
 * and a redemption under fixed serials, and writes a receipt footer. Tests read and write files in
 * the program folder through path, writeFile and readFile. FixedClock pins "now" to one moment on
 * the same day as the stored rows. TearDown clears the program folder before the database fixture
 * tears down.
 */
#pragma once

#include "data/db_fixture.h"
#include "util/clock.h"
#include "util/codepage.h"
#include "util/program_folder.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>

namespace vd::test {

// A small shop for receipts: a fresh database and program folder per test, and
// a clock that stands at 2024-03-05 14:30:15.
class ReceiptFixture : public DbFixture {
protected:
    // Opens the database first, then creates syslib inside the fixture folder. Only then is the
    // folder registered as the program folder, so it already holds syslib when code looks at it.
    void openShop(Backend backend) {
        open(backend);
        QDir(folder()).mkpath(QStringLiteral("syslib"));
        setProgramFolder(folder());
    }
    void TearDown() override {
        // The program folder is cleared before the base teardown, so no later test resolves paths
        // into this fixture's folder.
        setProgramFolder({});
        DbFixture::TearDown();
    }

    // The relative name is appended to getpath() as it stands, with no separator added.
    QString path(const QString& relative) const { return getpath() + relative; }

    void writeFile(const QString& relative, const QByteArray& bytes) const {
        QFile file(path(relative));
        // Truncate matters when a test rewrites a file with shorter contents: no bytes of the
        // earlier file remain. A failed ASSERT here returns from this helper only; the calling
        // test keeps running.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray readFile(const QString& relative) const {
        QFile file(path(relative));
        // A file that cannot be opened reads as an empty array, just like an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every timestamp falls on the same day, matching the 20240305 prefix of the serials.
    static QDateTime at(int hour, int minute, int second = 0) {
        return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second));
    }

    void addMember(const QString& card, const QString& name, double points, const QString& level) {
        dm->insert(QStringLiteral("member"), {{QStringLiteral("cardnum"), card},
                                              {QStringLiteral("name"), name},
                                              {QStringLiteral("jifen"), points},
                                              {QStringLiteral("memdeji"), level}});
    }
    void addSaleLine(const QString& serial, const QString& code, const QString& name, const QString& price,
                     const QString& quantity) {
        dm->insert(QStringLiteral("buydemo"), {{QStringLiteral("lsh"), serial},
                                               {QStringLiteral("bm"), code},
                                               {QStringLiteral("canping"), name},
                                               {QStringLiteral("danjia"), price},
                                               {QStringLiteral("mynum"), quantity}});
    }
    void addGiftLine(const QString& serial, const QString& code, const QString& name, int pieces) {
        // Gift lines always belong to card 8001.
        dm->insert(QStringLiteral("getlpminxi"), {{QStringLiteral("lsh"), serial},
                                                  {QStringLiteral("cardnum"), QStringLiteral("8001")},
                                                  {QStringLiteral("sid"), code},
                                                  {QStringLiteral("sname"), name},
                                                  {QStringLiteral("getnum"), pieces}});
    }

    // The shop's member 8001, one sale, one recharge and one redemption, and a
    // two-line receipt footer.
    void fillShop() {
        // The name is stored with a blank on each side.
        addMember(QStringLiteral("8001"), QStringLiteral(" 张三丰 "), 1250, QStringLiteral("金卡会员"));

        const QString sale = QStringLiteral("20240305BH1");
        addSaleLine(sale, QStringLiteral("A01"), QStringLiteral("洗剪吹"), QStringLiteral("38"),
                    QStringLiteral("1"));
        // A code of eight bytes takes its own line.
        addSaleLine(sale, QStringLiteral("P0000001"), QStringLiteral("护发素"), QStringLiteral("58.5"),
                    QStringLiteral("2"));
        // Twenty Chinese characters: 16, 16 and 8 bytes.
        addSaleLine(sale, QStringLiteral("C02"), QStringLiteral("进口天然植物精华深层滋养修护洗发露套装盒"),
                    QStringLiteral("199"), QStringLiteral("1"));
        // The 16th byte begins a character: the first piece is 17 bytes.
        addSaleLine(sale, QStringLiteral("C03"), QStringLiteral("5号精油全身按摩六十分钟加足疗"),
                    QStringLiteral("1288.50"), QStringLiteral("10"));
        // The code has surrounding blanks and the name is empty.
        addSaleLine(sale, QStringLiteral(" X1 "), QString(), QStringLiteral("5"), QStringLiteral("3"));
        dm->insert(QStringLiteral("dindang"), {{QStringLiteral("lsh"), sale},
                                               {QStringLiteral("cardnum"), QStringLiteral("8001")},
                                               {QStringLiteral("buytime"), at(14, 28, 5)},
                                               {QStringLiteral("willpay"), 100.0},
                                               {QStringLiteral("youhuiquan"), 10.0},
                                               {QStringLiteral("dopay"), 80.0},
                                               {QStringLiteral("getjifen"), 8.0},
                                               {QStringLiteral("paywhat"), QStringLiteral("卡内余额支付")}});

        // No bonus stored: it prints as 0.
        dm->insert(QStringLiteral("inpay"), {{QStringLiteral("lsh"), QStringLiteral("20240305CZ1")},
                                             {QStringLiteral("cardnum"), QStringLiteral("8001")},
                                             {QStringLiteral("pay"), 500.0},
                                             {QStringLiteral("oldhave"), 120.5},
                                             {QStringLiteral("nowhave"), 620.5},
                                             {QStringLiteral("mytime"), at(9, 5)},
                                             {QStringLiteral("per"), QStringLiteral("admin")},
                                             {QStringLiteral("dem"), QStringLiteral("生日当月充值")}});

        const QString redemption = QStringLiteral("20240305LP1");
        addGiftLine(redemption, QStringLiteral("G01"), QStringLiteral("保温杯"), 1);
        // Eleven bytes take their own line; ten fill the column.
        addGiftLine(redemption, QStringLiteral("G2024030501"), QStringLiteral("毛巾"), 2);
        addGiftLine(redemption, QStringLiteral("GIFT000010"),
                    QStringLiteral("进口天然植物精华深层滋养修护洗发露套装盒"), 1);
        dm->insert(QStringLiteral("getliping"), {{QStringLiteral("lsh"), redemption},
                                                 {QStringLiteral("cardnum"), QStringLiteral("8001")},
                                                 {QStringLiteral("outjifen"), 300},
                                                 {QStringLiteral("gettime"), at(11, 0)},
                                                 {QStringLiteral("per"), QStringLiteral("admin")}});

        // The footer is written in code page 936 with CRLF, the form the builder prints unchanged.
        writeFile(QStringLiteral("posdem.txt"), toAnsi(QStringLiteral("谢谢惠顾，欢迎再次光临！\r\n"
                                                                      "电话：0571-88886666\r\n")));
    }

    // Fixed at 14:30:15, two minutes after the sale's buytime of 14:28:05, so a print time cannot
    // be mistaken for a stored time.
    FixedClock clock{at(14, 30, 15)};
};

} // namespace vd::test
