/*
 * Tests IniFile, which parses settings files in several encodings, looks up sections and keys
 * ignoring case and surrounding blanks, edits values while keeping the rest of the text, and
 * writes the result back. Parsing tests feed bytes straight to parse and compare the toBytes
 * output, often parsing that output again to prove a rewrite is stable. The on-disk tests use a
 * program folder fixture and check load, save and updateIniFile: a missing file reads as empty and
 * is not created, an old code page file comes back as UTF-8, and every failed save leaves the
 * previous file and the folder listing untouched.
 */
#include "util/ini_file.h"

#include "data/read_only_folder.h"
#include "support/case_names.h"
#include "support/program_folder_fixture.h"
#include "util/codepage.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using vd::IniFile;

// Copies the literal's bytes up to the first zero byte; the tests rely on the source literals
// being UTF-8.
QByteArray utf8(const char* text) {
    return QByteArray(text);
}

// Returns empty bytes when the file cannot be opened, so a missing file compares equal to an empty
// expectation.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// An ASSERT here only returns from this helper, not from the calling test, which keeps running
// after a failed write.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Lists every entry, hidden and system ones included, sorted by name, so any leftover temporary
// file changes the result.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

TEST(IniFile, LooksUpNamesIgnoringCaseAndSurroundingBlanks) {
    const IniFile ini = IniFile::parse(utf8("; shop settings\n"
                                            "[Mycount]\n"
                                            "  PrtPos = 1 \n"
                                            "prtpos=0\n"
                                            "url=http://host/a?b=c\n"
                                            "not a key line\n"
                                            "\n"
                                            "[ mycount ]\n"
                                            "[Other]\n"
                                            "#k=commented\n"));
    EXPECT_EQ(ini.value("MYCOUNT", "prtpos"), "1"); // the first of two equal keys counts
    EXPECT_EQ(ini.value("mycount", "URL"), "http://host/a?b=c");
    // The blank-padded [ mycount ] names the same section again, so it is listed once, under the
    // spelling first seen.
    EXPECT_EQ(ini.sections(), QStringList({"Mycount", "Other"}));
    // Each key appears once, in its first spelling, and the line without an equals sign is no key.
    EXPECT_EQ(ini.keys("mycount"), QStringList({"PrtPos", "url"}));
    // A line starting with # is a comment, as one starting with ; is.
    EXPECT_EQ(ini.value("Other", "#k"), std::nullopt);
    EXPECT_EQ(ini.value("Missing", "prtpos"), std::nullopt);
    EXPECT_EQ(ini.value("Mycount", "missing"), std::nullopt);
}

struct EncodingCase {
    const char* name;
    QByteArray bytes;
};

// Lets gtest show a case by its name instead of dumping its bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(IniFileEncoding, ReadsChineseNamesAndValues) {
    const IniFile ini = IniFile::parse(GetParam().bytes);
    EXPECT_EQ(ini.sections(), QStringList({"张三", "Mycount"}));
    EXPECT_EQ(ini.value("张三", "pass"), "A1B2");
    EXPECT_EQ(ini.value("Mycount", "title"), "消费清单");
}

// Little-endian UTF-16 with the FF FE mark, low byte first for each code unit; since a QChar is
// one code unit, lone surrogates pass through unpaired, which the broken-surrogate test needs.
QByteArray utf16le(const QString& text) {
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Every encoding case below carries this one CR LF text, so the same sections and values must come
// out of each.
const QString kChineseFile = QStringLiteral("[张三]\r\npass=A1B2\r\n[Mycount]\r\ntitle=消费清单\r\n");

// The code page 936 case carries no byte order mark, so parse has to tell it from UTF-8 by its
// bytes alone.
INSTANTIATE_TEST_SUITE_P(
    Files, IniFileEncoding,
    ::testing::Values(EncodingCase{"UTF-8", kChineseFile.toUtf8()},
                      EncodingCase{"UTF-8 with LF only", QString(kChineseFile).remove(u'\r').toUtf8()},
                      EncodingCase{"UTF-8 with byte order mark", "\xEF\xBB\xBF" + kChineseFile.toUtf8()},
                      EncodingCase{"code page 936", vd::toAnsi(kChineseFile)},
                      EncodingCase{"UTF-16 with byte order mark", utf16le(kChineseFile)}),
    vd::test::PrintedName());

// A UTF-16 file with a broken surrogate reads as it will be written back in
// UTF-8: U+FFFD for the broken half, a whole pair kept.
TEST(IniFile, BrokenUtf16SurrogateReadsAsWrittenBack) {
    // 0xD83D is a high and 0xDE00 a low surrogate; in that order they form the 😀 expected for
    // pair.
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
    // low stands alone mid-value, high stands before a line end and again at the very end of the
    // file, and only pair has the two in the right order.
    const QString file = QStringLiteral("[s]\r\nlow=a") + low + QStringLiteral("b\r\nhigh=c") + high +
                         QStringLiteral("\r\npair=") + high + low + QStringLiteral("\r\nend=") + high;
    const IniFile ini = IniFile::parse(utf16le(file));
    // Parsing the written bytes again shows the replacement characters survive the round trip
    // unchanged.
    const IniFile reread = IniFile::parse(ini.toBytes());
    const QString replaced(QChar::ReplacementCharacter);
    const std::pair<const char*, QString> expected[] = {{"low", "a" + replaced + "b"},
                                                        {"high", "c" + replaced},
                                                        {"pair", QStringLiteral("😀")},
                                                        {"end", replaced}};
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(ini.value("s", key), value) << key;
        EXPECT_EQ(reread.value("s", key), value) << key;
    }
}

// Files whose rewrite once read back differently: what the program writes must
// read as what it read, and write the same bytes again.
TEST(IniFile, RewrittenOddFilesReadBackTheSame) {
    const std::pair<const char*, QByteArray> files[] = {
        // U+FEFF right after the byte order mark is text, not a second mark.
        {"zero width space first", utf16le(QStringLiteral("\uFEFF[s]\r\nk=v\r\n"))},
        {"zero width space after UTF-8 mark", "\xEF\xBB\xBF\xEF\xBB\xBF[s]\nk=v\n"},
        // Stray carriage returns at line ends, in a file with LF or CR LF line ends.
        {"stray CR, LF file", "[s]\nk=v\r\r\nlast=1\r\r"},
        {"stray CR, CR LF file", "[s]\r\nk=v\r\r\r\n"},
        // "һ" in UTF-8 is D2 BB, which without the mark would read as the code
        // page 936 "一".
        {"UTF-8 that reads as code page 936", "\xEF\xBB\xBF[s]\nk=\xD2\xBB\n"},
    };
    // The first rewrite may differ from the input, but rewriting the reread file must give the
    // very same bytes, with the same sections and the same value of k.
    for (const auto& [name, bytes] : files) {
        const IniFile ini = IniFile::parse(bytes);
        const QByteArray written = ini.toBytes();
        const IniFile reread = IniFile::parse(written);
        EXPECT_EQ(reread.toBytes(), written) << name;
        EXPECT_EQ(reread.sections(), ini.sections()) << name;
        EXPECT_EQ(reread.value("s", "k"), ini.value("s", "k")) << name;
    }
    // An ordinary file is written without a byte order mark.
    EXPECT_EQ(IniFile::parse(utf8("[s]\nk=v\n")).toBytes(), utf8("[s]\nk=v\n"));
}

// The edited key loses its blanks around the equals sign, untouched lines and comments stay as
// they are, a new key goes after the section's last key but before its blank line, a new section
// is appended after a blank line, and new lines take the file's CR LF ends.
TEST(IniFile, RewriteKeepsCommentsUnknownKeysOrderAndLineEnds) {
    IniFile ini = IniFile::parse(utf8("; 系统参数\r\n"
                                      "[Mycount]\r\n"
                                      "prtpos = 0\r\n"
                                      "; 备份\r\n"
                                      "mdbback = 1\r\n"
                                      "extra=keep me\r\n"
                                      "\r\n"
                                      "[Other]\r\n"
                                      "k=v\r\n"));
    // Lookup ignores case here too, so this rewrites the existing prtpos line under its own
    // spelling.
    ini.setValue("MYCOUNT", "PRTPOS", "1");
    ini.setValue("Mycount", "path", "/备份");
    // The line break inside the value is written as a blank, so the value stays on one line.
    ini.setValue("新的", "说明", "第一行\n第二行");
    EXPECT_EQ(ini.toBytes(), utf8("; 系统参数\r\n"
                                  "[Mycount]\r\n"
                                  "prtpos=1\r\n"
                                  "; 备份\r\n"
                                  "mdbback = 1\r\n"
                                  "extra=keep me\r\n"
                                  "path=/备份\r\n"
                                  "\r\n"
                                  "[Other]\r\n"
                                  "k=v\r\n"
                                  "\r\n"
                                  "[新的]\r\n"
                                  "说明=第一行 第二行\r\n"));
}

// A document built from nothing has no line ends to copy: it uses LF, puts a blank line between
// sections and writes no byte order mark.
TEST(IniFile, NewDocumentIsPlainUtf8WithLineFeeds) {
    IniFile ini;
    ini.setValue("王小明", "pass", "0F1E");
    ini.setValue("Mycount", "title", "会员消费清单");
    EXPECT_EQ(ini.toBytes(), utf8("[王小明]\npass=0F1E\n\n[Mycount]\ntitle=会员消费清单\n"));
}

// removeSection drops every section matching without case, here both [B] and [b], and is false
// once none remain; the comment line inside [B] goes with it although it precedes [c]. removeKey
// is false for an absent key or section.
TEST(IniFile, RemovesKeysAndWholeSections) {
    IniFile ini =
        IniFile::parse(utf8("[a]\npass=1\ntoken=x\n[B]\npass=2\n; about c\n[c]\npass=3\n[b]\npass=4\n"));
    EXPECT_TRUE(ini.removeSection("b"));
    EXPECT_FALSE(ini.removeSection("b"));
    EXPECT_TRUE(ini.removeKey("A", "PASS"));
    EXPECT_FALSE(ini.removeKey("a", "pass"));
    EXPECT_FALSE(ini.removeKey("missing", "pass"));
    EXPECT_EQ(ini.toBytes(), utf8("[a]\ntoken=x\n[c]\npass=3\n"));
    EXPECT_EQ(ini.sections(), QStringList({"a", "c"}));
}

class IniFileOnDisk : public vd::test::ProgramFolderTest {
protected:
    // The fixture's program folder itself, the path of an empty name.
    QString folder() const { return path(QString()); }
};

TEST_F(IniFileOnDisk, MissingFileReadsEmptyAndIsNotCreated) {
    // found starts true so the test proves load overwrites it.
    bool found = true;
    const IniFile ini = IniFile::load(path("none.ini"), &found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(ini.isEmpty());
    EXPECT_FALSE(QFile::exists(path("none.ini")));

    // Removing from a file that is not there writes nothing either.
    EXPECT_TRUE(vd::updateIniFile(path("none.ini"), [](IniFile& f) { f.removeSection("x"); }));
    EXPECT_FALSE(QFile::exists(path("none.ini")));
}

// The file starts in the code page with CR LF; after one edit it must read back as UTF-8 with no
// byte order mark, keep CR LF, and leave nothing new beside the syslib entry already in the
// folder.
TEST_F(IniFileOnDisk, OldCodePageFileIsRewrittenReadableInUtf8) {
    writeBytes(path("old.ini"), vd::toAnsi(QStringLiteral("[Mycount]\r\nsoftname=小王超市\r\n")));
    const vd::WriteResult result = vd::updateIniFile(
        path("old.ini"), [](IniFile& ini) { ini.setValue("Mycount", "softtel", "电话 123"); });
    ASSERT_TRUE(result) << result.error().toStdString();
    EXPECT_EQ(readBytes(path("old.ini")), utf8("[Mycount]\r\nsoftname=小王超市\r\nsofttel=电话 123\r\n"));
    EXPECT_EQ(entriesOf(folder()), QStringList({"old.ini", "syslib"}));
}

// A folder named like the file cannot be read, so load gives an empty document with found false;
// the later save must fail, naming the file, instead of replacing the folder.
TEST_F(IniFileOnDisk, FileThatCannotBeReadCountsAsMissingButIsNotOverwritten) {
    QDir(folder()).mkpath("blocked.ini/inner"); // exists, but is no readable file
    bool found = true;
    EXPECT_TRUE(IniFile::load(path("blocked.ini"), &found).isEmpty());
    EXPECT_FALSE(found);

    const vd::WriteResult result =
        vd::updateIniFile(path("blocked.ini"), [](IniFile& ini) { ini.setValue("s", "k", "v"); });
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.error().contains("blocked.ini")) << result.error().toStdString();
    EXPECT_TRUE(QDir(path("blocked.ini/inner")).exists());
}

// Each failed write must report why, keep the previous file byte for byte and
// leave no temporary file next to it.
class FailedWrite : public IniFileOnDisk {
protected:
    // Each test starts from a known pubsinfo.ini and a snapshot of the folder listing to compare
    // against after the failed write.
    void SetUp() override {
        IniFileOnDisk::SetUp();
        writeBytes(path("pubsinfo.ini"), old_);
        before_ = entriesOf(folder());
    }
    // A failure counts only when the result is false with a message naming the target file, the
    // old pubsinfo.ini bytes are intact and the listing equals before_.
    void expectFailureKeepsOldFile(const vd::WriteResult& result, const QString& target) {
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error().isEmpty());
        EXPECT_TRUE(result.error().contains(QFileInfo(target).fileName())) << result.error().toStdString();
        EXPECT_EQ(readBytes(path("pubsinfo.ini")), old_);
        EXPECT_EQ(entriesOf(folder()), before_);
    }
    // A document whose save would change mdbback, so a write that wrongly succeeded would show in
    // the file.
    static IniFile changed() {
        IniFile ini;
        ini.setValue("Mycount", "mdbback", "0");
        return ini;
    }

    const QByteArray old_ = utf8("; 旧文件\n[Mycount]\nmdbback=1\n");
    QStringList before_;
};

TEST_F(FailedWrite, IntoReadOnlyFolder) {
    vd::WriteResult result = vd::WriteResult::success();
    {
        // With the file itself writable, the refusal can only come from the folder; ReadOnlyFolder
        // lives only in this block, so the checks below run after it is gone, and setups that
        // cannot make the folder read-only skip the test.
        vd::test::makeWritableByAnyone(path("pubsinfo.ini")); // only the folder refuses
        vd::test::ReadOnlyFolder readOnly(folder());
        if (!readOnly.active())
            GTEST_SKIP() << "cannot make the folder read-only for this process";
        result = changed().save(path("pubsinfo.ini"));
    }
    expectFailureKeepsOldFile(result, path("pubsinfo.ini"));
}

TEST_F(FailedWrite, IntoMissingFolder) {
    const QString target = path("gone/pubsinfo.ini");
    // Saving into a folder that does not exist must fail without creating that folder.
    expectFailureKeepsOldFile(changed().save(target), target);
    EXPECT_FALSE(QFileInfo::exists(path("gone")));
}

TEST_F(FailedWrite, OverAFolderOfTheSameName) {
    // A folder stands where the file should be.
    QDir(folder()).mkpath("mypos.ini/inner");
    // Taken again so the new mypos.ini folder is part of the expected listing.
    before_ = entriesOf(folder());
    expectFailureKeepsOldFile(changed().save(path("mypos.ini")), path("mypos.ini"));
    EXPECT_TRUE(QDir(path("mypos.ini/inner")).exists());
}

// A successful save replaces the file in place and leaves no temporary file behind; after
// reloading, lookups still ignore case.
TEST_F(IniFileOnDisk, SuccessfulWriteLeavesOnlyTheFile) {
    writeBytes(path("pubsinfo.ini"), utf8("[Mycount]\nmdbback=1\n"));
    IniFile ini = IniFile::load(path("pubsinfo.ini"));
    ini.setValue("Mycount", "mdbback", "0");
    ASSERT_TRUE(ini.save(path("pubsinfo.ini")));
    EXPECT_EQ(readBytes(path("pubsinfo.ini")), utf8("[Mycount]\nmdbback=0\n"));
    EXPECT_EQ(entriesOf(folder()), QStringList({"pubsinfo.ini", "syslib"}));
    EXPECT_EQ(IniFile::load(path("pubsinfo.ini")).value("mycount", "MDBBACK"), "0");
}

} // namespace
