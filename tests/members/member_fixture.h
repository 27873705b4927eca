/*
 * Gives each member test a fresh database and a program folder that holds a syslib subfolder and
 * stays registered as the program folder until teardown. MemberDbTest runs each test once per
 * Backend parameter, while MemberScreenTest opens SQLite only. Helpers insert bare member rows and
 * count rows of any table. TearDown clears the program folder before the base fixture tears down.
 */
#pragma once

#include "data/db_fixture.h"
#include "util/program_folder.h"

#include <QDir>
#include <QVariantMap>

namespace vd::test {

// A fresh database and a fresh program folder (settings, item files) per test.
class MemberDbFixture : public DbFixture {
protected:
    // Opens the database first, then creates syslib below folder() before registering folder() as
    // the program folder, so code resolving paths under syslib finds an existing directory.
    void openBoth(Backend backend) {
        open(backend);
        QDir(folder()).mkpath(QStringLiteral("syslib"));
        setProgramFolder(folder());
    }
    void TearDown() override {
        // Cleared before the base teardown so the folder of this test does not leak into the next
        // one.
        setProgramFolder({});
        DbFixture::TearDown();
    }

    // relative is appended as is, with no separator added between the two parts.
    QString path(const QString& relative) const { return programFolder() + relative; }

    void addMember(const QString& card, const QString& name, const QString& tel = {},
                   const QString& level = QStringLiteral("普通会员"), int statu = 0) {
        // Balance and pay count start at zero; tel defaults to empty and statu to 0.
        dm->insert(QStringLiteral("member"), QVariantMap{{QStringLiteral("cardnum"), card},
                                                         {QStringLiteral("name"), name},
                                                         {QStringLiteral("tel"), tel},
                                                         {QStringLiteral("memdeji"), level},
                                                         {QStringLiteral("statu"), statu},
                                                         {QStringLiteral("yuer"), 0},
                                                         {QStringLiteral("paycount"), 0}});
    }

    // Example: count("member", "statu = ?", {1}) runs SELECT count(*) FROM member WHERE statu = ?
    // with 1 bound; an empty where leaves out the WHERE clause entirely.
    int count(const QString& table, const QString& where = {}, const QVariantList& params = {},
              Db db = Db::Main) {
        const QString sql = QStringLiteral("SELECT count(*) FROM %1%2")
                                .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
        return dm->scalar(sql, Params(params), db).toInt();
    }
};

// Run once per backend.
class MemberDbTest : public MemberDbFixture, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override { openBoth(GetParam()); }
};

// SQLite only: the screen tests.
class MemberScreenTest : public MemberDbFixture {
protected:
    void SetUp() override { openBoth(Backend::Sqlite); }
};

} // namespace vd::test
