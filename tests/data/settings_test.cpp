/*
 * Checks the settings classes that read and write INI files in the program folder: system
 * parameters, receipt layout and printer, shop information, report title, displayed columns,
 * remembered sign-ins and installation settings. Every read parses the file as it is on disk and
 * falls back to defaults for missing files, keys or unusable values. A save rewrites only the keys
 * its class owns, in place where they already exist and appended otherwise, and keeps comments and
 * other keys. The tests also pin down text-to-value rules, a code page 936 file that also passes
 * as UTF-8, and a failed save that must leave the old file untouched.
 */
#include "data/settings.h"

#include "data/read_only_folder.h"
#include "support/case_names.h"
#include "support/program_folder_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace vd::settings;

// Paths are relative to the fixture's program folder. `readFile` returns empty bytes for a missing
// file, so tests can compare contents directly.
class SettingsTest : public vd::test::ProgramFolderTest {
protected:
    void writeFile(const QString& relative, const QByteArray& bytes) {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray readFile(const QString& relative) const {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(SettingsTest, NoParametersFileMeansDefaultsAndEmptyPasswordsAllowed) {
    EXPECT_FALSE(SystemParameters::mdbback()); // no exit backup
    EXPECT_FALSE(SystemParameters::showtip());
    EXPECT_FALSE(SystemParameters::prtpos());  // receipts are previewed
    EXPECT_FALSE(SystemParameters::rejifen()); // no re-levelling after a redemption
    EXPECT_EQ(SystemParameters::getnum(), 0);  // no referral points
    EXPECT_EQ(SystemParameters::addnum(), 0);
    EXPECT_TRUE(SystemParameters::passempty());
    // An unset age falls back to 5, while every other number defaults to 0.
    EXPECT_EQ(SystemParameters::myday(), 5);
    EXPECT_TRUE(SystemParameters::path().isEmpty());
    EXPECT_TRUE(SystemParameters::read().passempty);
    // Reading defaults does not create the file.
    EXPECT_FALSE(QFile::exists(SystemParameters::filePath()));
}

// Once the file exists, a missing `passempty` means off, unlike the no-file default of on.
TEST_F(SettingsTest, ParametersFileWithoutPassemptyRefusesEmptyPasswords) {
    writeFile("pubsinfo.ini", "[Mycount]\nprtpos=1\n");
    EXPECT_FALSE(SystemParameters::passempty());
    EXPECT_FALSE(SystemParameters::read().passempty);
    EXPECT_TRUE(SystemParameters::prtpos());
}

// The expected readings of one text when it is the value of four keys at once.
struct ValueCase {
    const char* text;
    bool switchOn;
    bool passemptyOn;
    int number; // read as an integer
    int myday;  // the same, with its default 5 when not set
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ReadingRules : public SettingsTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ReadingRules, ValueReadAsSwitchNumberAndPassempty) {
    const ValueCase c = GetParam();
    const QByteArray value(c.text);
    // The same text goes into every key, so a single case shows how each kind of value reads it.
    writeFile("pubsinfo.ini", "[Mycount]\nmdbback=" + value + "\npassempty=" + value + "\ngetnum=" + value +
                                  "\nmyday=" + value + "\n");
    EXPECT_EQ(SystemParameters::mdbback(), c.switchOn);
    EXPECT_EQ(SystemParameters::passempty(), c.passemptyOn);
    EXPECT_EQ(SystemParameters::getnum(), c.number);
    EXPECT_EQ(SystemParameters::myday(), c.myday);

    const SystemParameters::Values all = SystemParameters::read();
    EXPECT_EQ(all.mdbback, c.switchOn);
    EXPECT_EQ(all.passempty, c.passemptyOn);
    EXPECT_EQ(all.getnum, c.number);
    EXPECT_EQ(all.myday, c.myday);
}

// A switch is on only for the number 1, blanks aside: "1" and " 1 " are on, while "2" and "yes"
// are off. `passempty` is on for positive numbers, so "2" and "30" count but "0" and "-1" do not.
// Non-integers such as "1.5" or "yes" read as 0, and only an empty `myday` takes the default 5.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadingRules,
    ::testing::Values(ValueCase{"1", true, true, 1, 1}, ValueCase{"0", false, false, 0, 0},
                      ValueCase{"2", false, true, 2, 2}, ValueCase{"yes", false, false, 0, 0},
                      ValueCase{"", false, false, 0, 5}, ValueCase{" 1 ", true, true, 1, 1},
                      ValueCase{"-1", false, false, -1, -1}, ValueCase{"1.5", false, false, 0, 0},
                      ValueCase{"30", false, true, 30, 30}),
    [](const auto& info) { return "Value_" + vd::test::textCaseName(QString::fromLatin1(info.param.text)); });

TEST_F(SettingsTest, ParametersSaveRoundTripsAndKeepsWhatTheScreenDoesNotOwn) {
    // The comment and the unowned `mykey` must survive the save.
    writeFile("pubsinfo.ini", "; 参数\n[Mycount]\npath=/media/备份\nmykey=留着\n");
    SystemParameters::Values values;
    values.prtpos = true;
    values.mdbback = true;
    values.showtip = false;
    values.path = QString(); // an empty folder keeps the stored one
    values.rejifen = true;
    values.passempty = false;
    // Fractions are cut toward zero when stored: 2.7 is saved as 2 and -3.9 as -3.
    values.getnum = 2.7;
    values.addnum = -3.9;
    values.myclear = true;
    values.myday = 15;
    const vd::WriteResult result = SystemParameters::write(values);
    ASSERT_TRUE(result) << result.error().toStdString();

    // `path` is not rewritten because the empty folder keeps the stored one. The other owned keys
    // are appended after the existing lines in a fixed order.
    EXPECT_EQ(readFile("pubsinfo.ini"), QByteArray("; 参数\n[Mycount]\npath=/media/备份\nmykey=留着\n"
                                                   "prtpos=1\nmdbback=1\nshowtip=0\nrejifen=1\npassempty=0\n"
                                                   "getnum=2\naddnum=-3\nmyclear=1\nmyday=15\n"));
    const SystemParameters::Values back = SystemParameters::read();
    EXPECT_TRUE(back.prtpos && back.mdbback && back.rejifen && back.myclear);
    EXPECT_FALSE(back.showtip || back.passempty);
    EXPECT_EQ(back.path, "/media/备份");
    EXPECT_EQ(back.getnum, 2);
    EXPECT_EQ(back.addnum, -3);
    EXPECT_EQ(back.myday, 15);

    values.path = "/srv/新备份";
    ASSERT_TRUE(SystemParameters::write(values));
    EXPECT_EQ(SystemParameters::path(), "/srv/新备份");

    // No age chosen: stored empty, read as the default.
    values.myday = 0;
    ASSERT_TRUE(SystemParameters::write(values));
    EXPECT_TRUE(readFile("pubsinfo.ini").endsWith("\nmyday=\n"));
    EXPECT_EQ(SystemParameters::myday(), 5);
}

// There is no cache, so an operator's edit or a removed file shows at the next read.
TEST_F(SettingsTest, EveryReadSeesTheFileAsItIsNow) {
    writeFile("pubsinfo.ini", "[Mycount]\nmdbback=1\n");
    EXPECT_TRUE(SystemParameters::mdbback());
    writeFile("pubsinfo.ini", "[Mycount]\nmdbback=0\n"); // edited by the operator
    EXPECT_FALSE(SystemParameters::mdbback());
    QFile::remove(path("pubsinfo.ini"));
    EXPECT_TRUE(SystemParameters::passempty());
}

TEST_F(SettingsTest, ReceiptLayoutDefaultsAndSave) {
    EXPECT_EQ(ReceiptLayout::title(), "消费清单");
    EXPECT_EQ(ReceiptLayout::left(), 3);
    // The default left margin differs by caller: 3 when printing, but 5 on the settings screen and
    // in `read`.
    EXPECT_EQ(ReceiptLayout::leftOnSettingsScreen(), 5);
    EXPECT_EQ(ReceiptLayout::top(), 5);
    EXPECT_EQ(ReceiptLayout::fontsize(), 8);
    EXPECT_EQ(ReceiptLayout::read().left, 5);

    // A blank title is saved as the default title.
    ASSERT_TRUE(ReceiptLayout::write({"  ", 2, 4, 10}));
    EXPECT_EQ(readFile("mypos.ini"), QByteArray("[Mypos]\ntitle=消费清单\nleft=2\ntop=4\nfontsize=10\n"));

    ASSERT_TRUE(ReceiptLayout::write({"小王超市 收银单", 0, 1, 9}));
    const ReceiptLayout::Values back = ReceiptLayout::read();
    EXPECT_EQ(back.title, "小王超市 收银单");
    EXPECT_EQ(back.left, 0);
    EXPECT_EQ(ReceiptLayout::left(), 0);
    EXPECT_EQ(back.top, 1);
    EXPECT_EQ(back.fontsize, 9);
}

// The printer keys sit beside the layout's in mypos.ini; without them the
// receipt goes to the system printer as always.
TEST_F(SettingsTest, ReceiptPrinterBesideTheLayout) {
    using Way = ReceiptPrinter::Way;
    // A printer way of 2 means Network and 3 means Queue. An unknown way such as 7 falls back to
    // System. Paper 76 falls back to 58, `prtcut=2` turns cutting off while a missing key leaves
    // it on, and `drawer=yes` leaves the drawer off. The address has its blanks trimmed.
    const struct {
        const char* file; // nullptr: no mypos.ini
        Way way;
        QString address;
        int paper;
        bool cut, drawer;
    } cases[] = {
        {nullptr, Way::System, {}, 58, true, false},
        {"[Mypos]\ntitle=x\n", Way::System, {}, 58, true, false},
        {"[Mypos]\nprtway=2\nprtaddr= 192.168.1.9:9100 \npaper=80\nprtcut=0\ndrawer=1\n", Way::Network,
         "192.168.1.9:9100", 80, false, true},
        {"[Mypos]\nprtway=7\npaper=76\nprtcut=2\ndrawer=yes\n", Way::System, {}, 58, false, false},
        {"[Mypos]\nprtway=3\nprtaddr=POS58\n", Way::Queue, "POS58", 58, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        // Removing the file first keeps one case's keys from leaking into the next.
        QFile::remove(path("mypos.ini"));
        if (c.file)
            writeFile("mypos.ini", c.file);
        const ReceiptPrinter::Values v = ReceiptPrinter::read();
        EXPECT_EQ(v.way, c.way);
        EXPECT_EQ(v.address, c.address);
        EXPECT_EQ(v.paper, c.paper);
        EXPECT_EQ(v.cut, c.cut);
        EXPECT_EQ(v.drawer, c.drawer);
    }

    writeFile("mypos.ini", "[Mypos]\ntitle=小王超市\nleft=2\n");
    // The address is trimmed, and the printer keys are appended after the layout's own keys.
    ASSERT_TRUE(ReceiptPrinter::write({Way::Device, " /dev/usb/lp0 ", 80, false, true}));
    EXPECT_EQ(readFile("mypos.ini"), QByteArray("[Mypos]\ntitle=小王超市\nleft=2\nprtway=1\n"
                                                "prtaddr=/dev/usb/lp0\npaper=80\nprtcut=0\ndrawer=1\n"));
    // Saving the layout keeps the printer keys.
    ASSERT_TRUE(ReceiptLayout::write(ReceiptLayout::read()));
    EXPECT_EQ(ReceiptPrinter::read().address, "/dev/usb/lp0");
    EXPECT_EQ(ReceiptPrinter::read().way, Way::Device);
}

// Files edited with the tools of a Chinese Windows come in code page 936, and
// some of those bytes are valid UTF-8 as well: "一" is D2 BB, UTF-8 for "һ".
TEST_F(SettingsTest, CodePage936FileThatLooksLikeUtf8) {
    writeFile("mypos.ini", QByteArray("[Mypos]\r\ntitle=\xD2\xBB\r\n"));
    EXPECT_EQ(ReceiptLayout::title(), "一");
    writeFile("mypos.ini", QByteArray("[Mypos]\r\ntitle=\xD2\xBB\xB5\xEA\r\n")); // 一店
    EXPECT_EQ(ReceiptLayout::title(), "一店");
    // Saved back, the title stays what it was.
    ASSERT_TRUE(ReceiptLayout::write(ReceiptLayout::read()));
    EXPECT_EQ(ReceiptLayout::title(), "一店");

    // A title that code page 936 cannot hold, saved by the program, reads back
    // as it was typed, though its UTF-8 bytes are those of "一".
    ASSERT_TRUE(ReceiptLayout::write({"һ", 3, 5, 8}));
    EXPECT_EQ(ReceiptLayout::title(), "һ");
}

// Three keys that already exist are rewritten in place, an empty field is written as an empty
// value rather than dropped, and missing keys are appended in the order softtel, softqq, dem.
TEST_F(SettingsTest, ShopInformationRewritesItsFiveKeysAndKeepsOthers) {
    writeFile("softinfo.ini", "; 旧的\n[Mycount]\nsoftname=旧店\naddress=旧地址\nother=x\n");
    ASSERT_TRUE(ShopInformation::write({"小王超市", "0571-1234567", {}, {}, {}}));
    EXPECT_EQ(readFile("softinfo.ini"), QByteArray("; 旧的\n[Mycount]\nsoftname=小王超市\naddress=\nother=x\n"
                                                   "softtel=0571-1234567\nsoftqq=\ndem=\n"));
    EXPECT_EQ(ShopInformation::read().softname, "小王超市");
    EXPECT_TRUE(ShopInformation::read().address.isEmpty());

    ASSERT_TRUE(ShopInformation::write({"小王超市", "123", "杭州市 西湖区", "xw_shop", "欢迎光临"}));
    const ShopInformation::Values back = ShopInformation::read();
    EXPECT_EQ(back.address, "杭州市 西湖区");
    EXPECT_EQ(back.softqq, "xw_shop");
    EXPECT_EQ(back.dem, "欢迎光临");
    EXPECT_EQ(back.softtel, "123");
}

// Unlike the other files, a save here leaves only `retitle`, so `extra` is dropped.
TEST_F(SettingsTest, ReportTitleFileHoldsOnlyTheTitle) {
    EXPECT_TRUE(ReportTitle::retitle().isEmpty());
    writeFile("tiinfo.ini", "[Mycount]\nretitle=旧标题\nextra=1\n");
    ASSERT_TRUE(ReportTitle::write("二月会员"));
    EXPECT_EQ(readFile("tiinfo.ini"), QByteArray("[Mycount]\nretitle=二月会员\n"));
    EXPECT_EQ(ReportTitle::retitle(), "二月会员");
}

// A state of `mysys.ini` and the member columns it should give.
struct ColumnsCase {
    const char* name;
    const char* file; // nullptr: no file
    QStringList members;
};

void PrintTo(const ColumnsCase& c, std::ostream* os) {
    *os << c.name;
}

class ColumnSettings : public SettingsTest, public ::testing::WithParamInterface<ColumnsCase> {};

// A list that is empty after blanks and empty items are dropped falls back to the default. Section
// and key names match in any letter case.
TEST_P(ColumnSettings, MemberColumnsFallBackToTheDefault) {
    if (GetParam().file)
        writeFile("syslib/mysys.ini", GetParam().file);
    EXPECT_EQ(DisplayedColumns::tabformem(), GetParam().members);
    // The other lists are not set in any of the files.
    EXPECT_EQ(DisplayedColumns::tabformembb(),
              QStringList({"cardnum", "name", "yuer", "paycount", "tel", "regdate"}));
    EXPECT_EQ(DisplayedColumns::tabforhis(), QStringList({"lsh", "buytime", "willpay", "youhuiquan", "dopay",
                                                          "getjifen", "paywhat", "dem"}));
}

const QStringList kDefaultMemberColumns{"cardnum", "name", "yuer", "paycount", "tel"};

INSTANTIATE_TEST_SUITE_P(
    Files, ColumnSettings,
    ::testing::Values(
        ColumnsCase{"NoFile", nullptr, kDefaultMemberColumns},
        ColumnsCase{"NoKey", "[Mycount]\n", kDefaultMemberColumns},
        ColumnsCase{"EmptyValue", "[Mycount]\ntabformem=\n", kDefaultMemberColumns},
        ColumnsCase{"BlankValue", "[Mycount]\ntabformem=   \n", kDefaultMemberColumns},
        ColumnsCase{"OnlyCommas", "[Mycount]\ntabformem=,,\n", kDefaultMemberColumns},
        ColumnsCase{
            "BlanksAndEmptyItems", "[Mycount]\ntabformem= cardnum , name,,tel\n", {"cardnum", "name", "tel"}},
        ColumnsCase{"OtherLetterCase", "[MYCOUNT]\nTabForMem=cardnum,name\n", {"cardnum", "name"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The list is joined with commas and added after the unrelated `tabforhis`, which stays readable.
TEST_F(SettingsTest, ColumnListIsStoredCommaSeparatedBesideTheOthers) {
    writeFile("syslib/mysys.ini", "[Mycount]\ntabforhis=lsh,dem\n");
    ASSERT_TRUE(DisplayedColumns::write(DisplayedColumns::List::Members, {"cardnum", "name", "tel"}));
    EXPECT_EQ(readFile("syslib/mysys.ini"),
              QByteArray("[Mycount]\ntabforhis=lsh,dem\ntabformem=cardnum,name,tel\n"));
    EXPECT_EQ(DisplayedColumns::tabformem(), QStringList({"cardnum", "name", "tel"}));
    EXPECT_EQ(DisplayedColumns::tabforhis(), QStringList({"lsh", "dem"}));
}

// User names are trimmed, and users and keys match in any letter case: "ADMIN" updates the
// existing `admin` section and "PASS" finds `pass`. Sections keep the order in which they were
// first added, with a blank line between them, and a blank name is refused.
TEST_F(SettingsTest, RememberedSignInsKeepFileOrderAndReadableNames) {
    EXPECT_TRUE(RememberedSignIns::users().isEmpty());
    ASSERT_TRUE(RememberedSignIns::setValue(" 张三 ", "pass", "0A1B"));
    ASSERT_TRUE(RememberedSignIns::setValues("admin", {{"pass", "FF00"}, {"token", "t-1"}}));
    ASSERT_TRUE(RememberedSignIns::setValue("李四", "pass", "1234"));
    ASSERT_TRUE(RememberedSignIns::setValue("ADMIN", "pass", "EE11"));
    EXPECT_EQ(readFile("syslib/tcs.ini"),
              QByteArray("[张三]\npass=0A1B\n\n[admin]\npass=EE11\ntoken=t-1\n\n[李四]\npass=1234\n"));
    EXPECT_EQ(RememberedSignIns::users(), QStringList({"张三", "admin", "李四"}));
    EXPECT_EQ(RememberedSignIns::value("张三 ", "PASS"), "0A1B");
    EXPECT_TRUE(RememberedSignIns::value("王五", "pass").isEmpty());
    EXPECT_FALSE(RememberedSignIns::setValue("  ", "pass", "x"));
}

// Erasing something that is not there still succeeds, and the leading comment is kept.
TEST_F(SettingsTest, ForgettingASignInKeepsTheOthers) {
    writeFile("syslib/tcs.ini", "; 记住的用户\n[admin]\npass=FF00\ntoken=t\n[张三]\npass=0A1B\n");
    ASSERT_TRUE(RememberedSignIns::eraseValue("admin", "token"));
    ASSERT_TRUE(RememberedSignIns::eraseUser("张三"));
    ASSERT_TRUE(RememberedSignIns::eraseUser("nobody"));
    EXPECT_EQ(readFile("syslib/tcs.ini"), QByteArray("; 记住的用户\n[admin]\npass=FF00\n"));
    EXPECT_EQ(RememberedSignIns::users(), QStringList({"admin"}));
}

TEST_F(SettingsTest, ForgettingWithoutAFileCreatesNone) {
    ASSERT_TRUE(RememberedSignIns::eraseUser("admin"));
    ASSERT_TRUE(RememberedSignIns::eraseValue("admin", "pass"));
    EXPECT_FALSE(QFile::exists(RememberedSignIns::filePath()));
}

// A blank `passkey` falls back to the shipped default just like a missing file does.
TEST_F(SettingsTest, InstallationSettingsDefaultToTheShippedPasswordKey) {
    EXPECT_EQ(InstallationSettings::passkey(), "907381");
    EXPECT_EQ(QString::fromLatin1(kDefaultPasswordKeyValue), "907381");
    EXPECT_TRUE(InstallationSettings::read().website.isEmpty());
    EXPECT_TRUE(InstallationSettings::read().credit.isEmpty());

    writeFile("syslib/install.ini", "[Install]\npasskey=  \nwebsite=https://vendor.example\n"
                                    "feedbackmail=help@vendor.example\ncredit=技术支持\n");
    EXPECT_EQ(InstallationSettings::passkey(), "907381");
    InstallationSettings::Values values = InstallationSettings::read();
    EXPECT_EQ(values.passkey, "907381");
    EXPECT_EQ(values.website, "https://vendor.example");
    EXPECT_EQ(values.feedbackmail, "help@vendor.example");
    EXPECT_EQ(values.credit, "技术支持");

    values.passkey = "123456";
    values.forum = "https://vendor.example/bbs";
    // The values came from `read`, so keys the caller did not change, such as `credit`, are saved
    // back as they were.
    ASSERT_TRUE(InstallationSettings::write(values));
    EXPECT_EQ(InstallationSettings::passkey(), "123456");
    EXPECT_EQ(InstallationSettings::read().forum, "https://vendor.example/bbs");
    EXPECT_EQ(InstallationSettings::read().credit, "技术支持");
}

TEST_F(SettingsTest, FailedSaveReportsAndKeepsThePreviousFile) {
    const QByteArray shop("[Mycount]\nsoftname=小王超市\nsofttel=123\n");
    const QByteArray parameters("[Mycount]\nmdbback=1\n");
    writeFile("softinfo.ini", shop);
    writeFile("pubsinfo.ini", parameters);
    vd::WriteResult shopResult = vd::WriteResult::success();
    vd::WriteResult parametersResult = vd::WriteResult::success();
    {
        // Only the folder is read-only, so a failure here shows the save needs to create something
        // in the folder and does not just overwrite the file.
        for (const char* name : {"softinfo.ini", "pubsinfo.ini"}) // only the folder refuses
            vd::test::makeWritableByAnyone(path(name));
        // The inner scope ends the read-only state before the files are checked. The test is
        // skipped where the process can write anyway.
        vd::test::ReadOnlyFolder readOnly(path(QString()));
        if (!readOnly.active())
            GTEST_SKIP() << "cannot make the folder read-only for this process";
        shopResult = ShopInformation::write({"新店", "456", {}, {}, {}});
        parametersResult = SystemParameters::write({});
    }
    // Each failure must name its file, and both files must keep their earlier bytes.
    EXPECT_FALSE(shopResult);
    EXPECT_TRUE(shopResult.error().contains("softinfo.ini")) << shopResult.error().toStdString();
    EXPECT_FALSE(parametersResult);
    EXPECT_TRUE(parametersResult.error().contains("pubsinfo.ini")) << parametersResult.error().toStdString();
    EXPECT_EQ(readFile("softinfo.ini"), shop);
    EXPECT_EQ(readFile("pubsinfo.ini"), parameters);
    EXPECT_EQ(ShopInformation::read().softname, "小王超市");
}

} // namespace
