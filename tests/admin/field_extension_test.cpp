/*
 * Exercises FieldExtension, which adds user fields to the member table, on both database backends.
 * addField checks a name, caption, type and size and records the field in ddfiled. importField
 * turns a recorded field into a real column of member. saveOrder rebuilds the table with the user
 * columns in a new order, and dropColumn removes a column again. A field must be added before it
 * can be imported, and imported before it can be reordered or dropped. The fixture's helpers read
 * columns, rows and indexes back from the database, so each test can compare the state before and
 * after a step.
 */
#include "admin/field_extension.h"
#include "member_fixture.h"
#include "schema_shape.h"

#include <stdexcept>

namespace vd::test {
namespace {

using Type = FieldExtension::Type;

class FieldExtensionTest : public MemberDbTest {
protected:
    // Builds a new FieldExtension on each call, so the list comes from the database as it stands
    // after the step under test.
    QStringList userColumnNames() {
        QStringList names;
        for (const ExtensionColumn& column : FieldExtension(*dm).userColumns())
            names << column.name;
        return names;
    }
    // Every member row with its id and every column, as text.
    QString members() {
        QStringList rows;
        for (const Row& row : dm->select(QStringLiteral("SELECT * FROM member ORDER BY id"))) {
            QStringList values;
            for (const QString& column : row.columns())
                values << column.toLower() + '=' + row.text(column);
            // Lower-cased names and sorted pairs make the text independent of column order and of
            // the name case a backend reports, so a pure reorder leaves it unchanged.
            values.sort();
            rows << values.join('|');
        }
        return rows.join('\n');
    }
    QStringList indexNames() {
        // On SQLite, "sql IS NOT NULL" leaves out the automatic indexes SQLite makes for
        // constraints, which have no SQL text. On PostgreSQL the list comes from pg_indexes in the
        // current schema and includes the primary key's index.
        const QString sql = isSqlite()
                                ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                                 "tbl_name = 'member' AND sql IS NOT NULL ORDER BY name")
                                : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                                 "current_schema() AND tablename = 'member' ORDER BY 1");
        QStringList names;
        for (const Row& row : dm->select(sql))
            names << row.value(0).toString();
        return names;
    }
};

TEST_P(FieldExtensionTest, DictionaryFieldChecks) {
    FieldExtension fields(*dm);
    const struct {
        QString name, caption;
        Type type;
        QString length, decimals, message;
    } cases[] = {
        {" ", "备注", Type::Text, "10", "", "尚未输入字段英文名"},
        {"ua", "备注", Type::Text, "10", "", "英文名太短了，最少要3个字符哦"},
        {"uab", " ", Type::Text, "10", "", "尚未输入字段中文名"},
        {"uab", "备注", Type::None, "10", "", "尚未选择字段类型"},
        {"uab", "备注", Type::Text, "251", "", "字段长度输入错误"},
        {"uab", "备注", Type::Text, "x", "", "字段长度输入错误"},
        {"uab", "金额", Type::Number, "15", "2", "字段长度输入错误,最大长度为14位"},
        {"uab", "金额", Type::Number, "10", "0", "字段小数位数输入错误,最大长度为3位"},
        {"abcd", "备注", Type::Text, "10", "", "新增的用户英文字段只能以Ｕ开头"},
        {"u-x;", "备注", Type::Text, "10", "", "新增的用户英文字段只能以Ｕ开头"},
        // Blanks, Chinese and over-long names are told for what they are.
        {"u ab", "备注", Type::Text, "10", "", "英文名中不能有空格"},
        {"u会员号", "备注", Type::Text, "10", "",
         "英文名中不能有汉字或全角字符，只能用英文字母、数字和下划线"},
        {"ｕａｂ", "备注", Type::Text, "10", "",
         "英文名中不能有汉字或全角字符，只能用英文字母、数字和下划线"},
        {"u" + QString(63, 'x'), "备注", Type::Text, "10", "", "英文名太长了，最多只能有63个字符"},
        {"uab", "备注", Type::Text, "250", "", "字段新增完毕"},
        {"Uab", "备注", Type::Text, "10", "", "Uab这一英文名称的字段已经存在，请换名"},
        {"UNum", "金额", Type::Number, "10", "2", "字段新增完毕"},
    };
    // The cases run in order on one FieldExtension. The accepted "uab" with length 250 (251 is
    // refused) makes the later "Uab" a duplicate, which shows that the name check ignores case.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.name + ' ' + c.message).toStdString());
        EXPECT_EQ(fields.addField(c.name, c.caption, c.type, c.length, c.decimals).message, c.message);
    }
    // The row is found under 'unum', so the name given as "UNum" was stored in lower case.
    const auto row = dm->selectOne(QStringLiteral("SELECT * FROM ddfiled WHERE fiel_name = 'unum'"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text("fiel_type"), "N");
    EXPECT_EQ(row->integer("fiel_len"), 10);
    EXPECT_EQ(row->integer("fiel_dec"), 2);
    // A Number field of length 10 with 2 decimals is recorded with fiel_mlen 15.
    EXPECT_EQ(row->integer("fiel_mlen"), 15);
}

// The longest name a column can have is stored, imported and read back whole
// on both databases.
TEST_P(FieldExtensionTest, LongestNameBecomesAColumnOfThatName) {
    FieldExtension fields(*dm);
    // "u" plus 62 letters gives 63 characters, the PostgreSQL identifier limit. The 64-character
    // name in the previous test is refused.
    const QString longest = "u" + QString(62, 'x');
    ASSERT_EQ(fields.addField(longest, "备注", Type::Text, "10", "").message, "字段新增完毕");
    EXPECT_EQ(fields.importField(longest).message, "字段添加完毕");
    EXPECT_EQ(userColumnNames(), QStringList{longest});
    EXPECT_EQ(fields.userColumns()[0].cname, "备注");
}

// A name that is an SQL keyword, and a long text, go through import, save,
// reorder and drop.
TEST_P(FieldExtensionTest, KeywordColumnWorksEndToEnd) {
    FieldExtension fields(*dm);
    // "union" passes the prefix check but is an SQL keyword, so every statement that uses it must
    // quote it, as the raw queries below do with dm->quote.
    ASSERT_TRUE(fields.addField("union", "联盟", Type::Text, "250", "").ok);
    ASSERT_TRUE(fields.addField("ubirth", "纪念日", Type::Date, "", "").ok);
    EXPECT_EQ(fields.importField("union").message, "字段添加完毕");
    EXPECT_EQ(fields.importField("ubirth").message, "字段添加完毕");
    // Importing a field whose column already exists is refused.
    EXPECT_EQ(fields.importField("union").message, "union 联盟这一字段在表中已存在不能进行导入");
    // The program's own columns are never imported or dropped.
    EXPECT_EQ(fields.importField("cardnum").message, "新增的用户英文字段只能以Ｕ开头");
    EXPECT_EQ(fields.dropColumn("name").message, "新增的用户英文字段只能以Ｕ开头");

    // 300 characters go into a field declared 250 long, together with a leap-day date. length()
    // must report all 300 on both backends.
    dm->insert("member",
               {{"cardnum", "A1"}, {"union", QString(300, QChar(u'长'))}, {"ubirth", "2024-02-29 00:00:00"}});
    EXPECT_EQ(dm->scalar("SELECT length(" + dm->quote("union") + ") FROM member").toInt(), 300);
    EXPECT_EQ(userColumnNames(), (QStringList{"union", "ubirth"}));
    EXPECT_EQ(FieldExtension(*dm).userColumns()[0].cname, "联盟");

    // saveOrder returns true only when it rebuilt the table.
    EXPECT_TRUE(fields.saveOrder({"ubirth", "union"}));
    EXPECT_EQ(userColumnNames(), (QStringList{"ubirth", "union"}));
    // The long text survives the rebuild whole.
    EXPECT_EQ(dm->scalar("SELECT " + dm->quote("union") + " FROM member").toString().size(), 300);

    EXPECT_EQ(fields.dropColumn("union").message, "字段删除完毕");
    EXPECT_EQ(userColumnNames(), (QStringList{"ubirth"}));
    // Dropping the column leaves the field's ddfiled entry in place.
    EXPECT_EQ(count("ddfiled", "fiel_name = 'union'"), 1);
}

TEST_P(FieldExtensionTest, ReorderKeepsRowsIdsIndexesAndTheNextId) {
    FieldExtension fields(*dm);
    for (const char* name : {"ua1", "ub2"}) {
        ASSERT_TRUE(fields.addField(name, "x", Type::Text, "20", "").ok);
        ASSERT_TRUE(fields.importField(name).ok);
    }
    for (int i = 1; i <= 4; ++i)
        dm->insert("member",
                   {{"cardnum", QStringLiteral("C%1").arg(i)}, {"name", "n"}, {"ua1", i}, {"ub2", -i}});
    // With ids 2 and 3 left, the highest id present is 3. Getting 5 on the last insert proves the
    // table's id counter survived the rebuild rather than being rebuilt from the remaining rows.
    dm->exec("DELETE FROM member WHERE cardnum IN ('C1', 'C4')");
    const QString before = members();
    const QStringList indexes = indexNames();
    ASSERT_FALSE(indexes.isEmpty());
    const QStringList shape = schemaShape(*dm);

    EXPECT_FALSE(fields.saveOrder({"ua1", "ub2"})); // unchanged: nothing rebuilt
    EXPECT_TRUE(fields.saveOrder({"ub2", "ua1"}));
    EXPECT_EQ(userColumnNames(), (QStringList{"ub2", "ua1"}));
    EXPECT_EQ(members(), before);
    EXPECT_EQ(indexNames(), indexes);
    // Only the user columns move; id stays the first column.
    EXPECT_EQ(dm->columns("member").first(), "id");
    // Back in the first order, the catalogue describes the table as before:
    // types, defaults, key and indexes.
    EXPECT_TRUE(fields.saveOrder({"ua1", "ub2"}));
    EXPECT_TRUE(sameShape(schemaShape(*dm), shape));
    // The deleted last row's id is not handed out again.
    EXPECT_EQ(dm->insert("member", {{"cardnum", "C5"}}), 5);
}

TEST_P(FieldExtensionTest, FailedRebuildLeavesTheTableAsItWas) {
    FieldExtension fields(*dm);
    for (const char* name : {"ua1", "ub2"}) {
        ASSERT_TRUE(fields.addField(name, "x", Type::Text, "20", "").ok);
        ASSERT_TRUE(fields.importField(name).ok);
    }
    dm->insert("member", {{"cardnum", "C1"}, {"ua1", "a"}});
    const QString before = members();
    // The hook runs after the rows are copied and throws there. The exception passes out of
    // saveOrder, and the column order, the rows and the table list must be as they were before the
    // call.
    fields.setAfterCopy([] { throw std::runtime_error("disk full"); });
    EXPECT_THROW(fields.saveOrder({"ub2", "ua1"}), std::runtime_error);
    EXPECT_EQ(userColumnNames(), (QStringList{"ua1", "ub2"}));
    EXPECT_EQ(members(), before);
    EXPECT_FALSE(dm->tables().contains("abcdefghijklk"));
}

// Instantiates the parameterized suite once for each backend.
VD_ON_BOTH_BACKENDS(FieldExtensionTest);

} // namespace
} // namespace vd::test

namespace vd::test {
namespace {

// Another counter adds and drops a column while this one keeps its prepared
// "SELECT *": the next read has the table's columns as they are now.
TEST_P(FieldExtensionTest, ColumnsChangedByAnotherCounterAreSeen) {
    dm->insert("member", {{"cardnum", "A1"}});
    const QString sql = QStringLiteral("SELECT * FROM member WHERE cardnum = ?");
    EXPECT_FALSE(dm->selectOne(sql, {"A1"})->has("uextra"));

    // A second connection to the same database stands for the other counter.
    auto other = another();
    FieldExtension theirs(*other);
    ASSERT_TRUE(theirs.addField("uextra", "其他", Type::Text, "20", "").ok);
    ASSERT_TRUE(theirs.importField("uextra").ok);
    other->exec("UPDATE member SET uextra = 'x'");
    // The same SQL text is run again after the other connection altered the table. The row must
    // carry the new column's value, and cardnum must still be read from the right column.
    const auto row = dm->selectOne(sql, {"A1"});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text("uextra"), "x");
    EXPECT_EQ(row->text("cardnum"), "A1");

    ASSERT_TRUE(theirs.dropColumn("uextra").ok);
    EXPECT_FALSE(dm->selectOne(sql, {"A1"})->has("uextra"));
}

} // namespace
} // namespace vd::test
