/*
 * Gives member form tests a fresh database per test and registers its folder as the program
 * folder, so settings files written by writeFile land below it. Helpers add typed extension
 * columns to member, with matching ddfiled dictionary rows, insert members, count rows, fetch one
 * member by card and make small JPEG bytes for photo tests. openMembers has to run before any
 * helper. TearDown clears the program folder before the base teardown.
 */
#pragma once

#include "data/data_module.h"
#include "data/db_fixture.h"
#include "util/program_folder.h"
#include "util/values.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace vd::test {

// A fresh database and program folder (for the settings files) per test.
class MemberFormFixture : public DbFixture {
protected:
    void openMembers(Backend backend) {
        open(backend);
        // Returns early when the base open was skipped or failed fatally, leaving the program
        // folder unset.
        if (IsSkipped() || HasFatalFailure())
            return;
        vd::setProgramFolder(folder());
    }

    void TearDown() override {
        vd::setProgramFolder({});
        DbFixture::TearDown();
    }

    // Writes a settings file below the program folder.
    void writeFile(const QString& relative, const QByteArray& content) {
        QFile file(vd::programFolder() + relative);
        // An ASSERT in a void helper only leaves this helper; the calling test keeps running
        // unless it checks HasFatalFailure.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Adds an extension column to `member` and, unless `type` is empty, its dictionary row.
    void addField(const QString& column, const QString& caption, const QString& type, int len = 20,
                  int dec = 0) {
        // Maps the dictionary type to a column kind: N gives Double, D gives DateTime, and any
        // other code, such as C, M or empty, gives Text.
        ColumnKind kind = ColumnKind::Text;
        if (type == QLatin1String("N"))
            kind = ColumnKind::Double;
        else if (type == QLatin1String("D"))
            kind = ColumnKind::DateTime;
        // Both the quoted column name and its SQL type come from the dialect, so the same call
        // works on each backend.
        dm->exec(QStringLiteral("ALTER TABLE member ADD COLUMN %1 %2")
                     .arg(dm->quote(column), dm->dialect().columnType(kind)));
        // The dictionary row stores the column name in lower case with fiel_mlen fixed at 15; an
        // empty type adds only the column, which then has no dictionary row.
        if (!type.isEmpty())
            dm->exec(
                QStringLiteral("INSERT INTO ddfiled (fiel_name, fiel_cname, fiel_type, fiel_len, fiel_dec, "
                               "fiel_mlen) VALUES (?, ?, ?, ?, ?, 15)"),
                {column.toLower(), caption, type, len, dec});
    }

    // jifen sets the starting points; statu is always 0 here.
    void addMember(const QString& card, const QString& name, double jifen = 0) {
        dm->insert(QStringLiteral("member"), {{QStringLiteral("cardnum"), card},
                                              {QStringLiteral("name"), name},
                                              {QStringLiteral("jifen"), jifen},
                                              {QStringLiteral("statu"), 0}});
    }

    qint64 count(const QString& table, Db db = Db::Main) {
        return dm->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table), {}, db).toLongLong();
    }

    // Empty optional when no row has that card.
    std::optional<Row> member(const QString& card) {
        return dm->selectOne(QStringLiteral("SELECT * FROM member WHERE cardnum = ?"), {card});
    }

    // A small JPEG image of one colour.
    static QByteArray jpeg(Qt::GlobalColor color) {
        // A 16 by 20 RGB32 image filled with one colour and encoded in memory; photo tests compare
        // the stored picture with a fresh call for the same colour.
        QImage image(16, 20, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }
};

} // namespace vd::test
