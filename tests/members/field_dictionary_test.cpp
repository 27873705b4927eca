/*
 * Tests extensionFields, which lists member table columns with their ddfiled descriptions, and the
 * drop-down helpers. ComboSources maps a column to a value table through mycombox, and comboValues
 * reads that table's choices. Dictionary and mapping rows are matched ignoring letter case and
 * surrounding blanks, and the first matching row wins. comboValues only reads tables that appear
 * in the list passed to it. Both tests run on each backend.
 */
#include "member_form_fixture.h"
#include "members/field_dictionary.h"

namespace vd::test {
namespace {

class FieldDictionaryTest : public MemberFormFixture, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override { openMembers(GetParam()); }

    // Maps a column (lbname) to the table its choices come from (tabname).
    void addCombo(const QString& column, const QString& table) {
        dm->exec(QStringLiteral("INSERT INTO mycombox (lbname, tabname) VALUES (?, ?)"), {column, table});
    }
    // Takes column types from the dialect so the same table can be created on either backend.
    void createTable(const QString& name, const QStringList& columns) {
        QStringList defs{QStringLiteral("id ") + dm->dialect().autoKey()};
        for (const QString& column : columns)
            defs << column + QLatin1Char(' ') + dm->dialect().columnType(ColumnKind::Text);
        dm->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, defs.join(QStringLiteral(", "))));
    }
};
VD_ON_BOTH_BACKENDS(FieldDictionaryTest);

TEST_P(FieldDictionaryTest, ExtensionFieldsFollowTheTableOrderAndTheFirstMatchingDictionaryRow) {
    // A table with no added fields yields no extension fields.
    EXPECT_TRUE(extensionFields(*dm, QStringLiteral("member")).empty());

    addField(QStringLiteral("uzone"), QStringLiteral("区域"), QStringLiteral("C"), 30);
    addField(QStringLiteral("ubirth"), {}, {});
    // The column extra is added directly and does not show up among the four fields checked below.
    dm->exec(QStringLiteral("ALTER TABLE member ADD COLUMN extra %1")
                 .arg(dm->dialect().columnType(ColumnKind::Text)));
    addField(QStringLiteral("uamount"), {}, {});
    addField(QStringLiteral("unote"), {}, {});
    // Described with other letter case and blanks; the first row counts, and
    // lengths that cannot be read fall back to 18 and 0.
    dm->exec(QStringLiteral("INSERT INTO ddfiled (fiel_name, fiel_cname, fiel_type, fiel_len, fiel_dec) "
                            "VALUES (' UBirth ', '生日2', ' d ', NULL, NULL)"));
    dm->exec(QStringLiteral("INSERT INTO ddfiled (fiel_name, fiel_cname, fiel_type, fiel_len, fiel_dec) "
                            "VALUES ('ubirth', '不用', 'C', 5, 5)"));
    // N is read as a number kind, with length 12 and 2 decimals.
    dm->exec(QStringLiteral("INSERT INTO ddfiled (fiel_name, fiel_cname, fiel_type, fiel_len, fiel_dec) "
                            "VALUES ('UAMOUNT', '金额', 'N', 12, 2)"));

    const std::vector<ExtensionField> fields = extensionFields(*dm, QStringLiteral("member"));
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0].name, "uzone");
    // The caption is the dictionary name followed by ": ", so an undescribed field gets just ": ".
    EXPECT_EQ(fields[0].caption(), "区域: ");
    EXPECT_EQ(fields[0].kind(), ExtensionField::Kind::Text);
    EXPECT_EQ(fields[0].len, 30);

    EXPECT_EQ(fields[1].name, "ubirth");
    EXPECT_EQ(fields[1].cname, "生日2");
    EXPECT_EQ(fields[1].kind(), ExtensionField::Kind::Date);
    EXPECT_EQ(fields[1].len, 18);
    EXPECT_EQ(fields[1].dec, 0);

    EXPECT_EQ(fields[2].name, "uamount");
    EXPECT_EQ(fields[2].kind(), ExtensionField::Kind::Number);
    EXPECT_EQ(fields[2].len, 12);
    EXPECT_EQ(fields[2].dec, 2);

    // No dictionary row: an entry with every field empty.
    EXPECT_FALSE(fields[3].described());
    EXPECT_EQ(fields[3].caption(), ": ");
    EXPECT_EQ(fields[3].kind(), ExtensionField::Kind::Text);
}

// ucolor has two mappings, and the padded " UColor " row comes first, so colors is used. Its
// choices come from the name column in insertion order. shapes has no name column, so its second
// column code (after id) is used. A table name missing from the list, including one carrying SQL
// text, gives no values, and member is still there afterwards.
TEST_P(FieldDictionaryTest, DropDownListsTakeTheirChoicesFromTheirValueTable) {
    createTable(QStringLiteral("colors"), {QStringLiteral("code"), QStringLiteral("name")});
    createTable(QStringLiteral("shapes"), {QStringLiteral("code"), QStringLiteral("label")});
    for (const char* colour : {"红", "绿"})
        dm->exec(QStringLiteral("INSERT INTO colors (code, name) VALUES ('x', ?)"),
                 {QString::fromUtf8(colour)});
    dm->exec(QStringLiteral("INSERT INTO shapes (code, label) VALUES ('圆', 'round'), ('方', 'square')"));
    addCombo(QStringLiteral(" UColor "), QStringLiteral(" colors "));
    addCombo(QStringLiteral("ucolor"), QStringLiteral("shapes"));
    addCombo(QStringLiteral("ushape"), QStringLiteral("shapes"));
    addCombo(QStringLiteral("umissing"), QStringLiteral("nosuchtable"));
    addCombo(QStringLiteral("uevil"), QStringLiteral("colors; DROP TABLE member"));

    const ComboSources sources = ComboSources::read(*dm);
    const QStringList tables = dm->tablesInFile();
    // has() ignores letter case.
    EXPECT_TRUE(sources.has(QStringLiteral("UCOLOR")));
    EXPECT_FALSE(sources.has(QStringLiteral("uzone")));
    EXPECT_EQ(sources.tableFor(QStringLiteral("ucolor")), "colors"); // the first row counts
    EXPECT_EQ(comboValues(*dm, sources.tableFor(QStringLiteral("ucolor")), tables),
              (QStringList{QStringLiteral("红"), QStringLiteral("绿")}));
    // Without a `name` column: the second column.
    EXPECT_EQ(comboValues(*dm, sources.tableFor(QStringLiteral("ushape")), tables),
              (QStringList{QStringLiteral("圆"), QStringLiteral("方")}));
    EXPECT_TRUE(comboValues(*dm, sources.tableFor(QStringLiteral("umissing")), tables).isEmpty());
    EXPECT_TRUE(comboValues(*dm, sources.tableFor(QStringLiteral("uevil")), tables).isEmpty());
    EXPECT_TRUE(dm->tablesInFile().contains(QStringLiteral("member")));
}

} // namespace
} // namespace vd::test
