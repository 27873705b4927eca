/*
 * Tests Receipts::issue on a SQLite shop filled by ReceiptFixture. For a card and serial it builds
 * the receipt, writes it to pr.txt (prchong.txt for a recharge), reads that file back into a
 * ReceiptDocument and hands it to the ReceiptOutput. The output either prints or previews it,
 * depending on prtpos in pubsinfo.ini and where the receipt was issued, using the page offsets and
 * font size from mypos.ini. RecordingOutput keeps each call so the tests can compare it with the
 * file. Further tests cover a recharge without a card and a receipt file that cannot be written,
 * which goes through runAction.
 */
#include "sales/receipts.h"

#include "receipt_fixture.h"
#include "sales/receipt_printing.h"
#include "support/scripted_prompter.h"
#include "ui/action_guard.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace vd::test {
namespace {

// Records what would have gone to the printer or the preview.
class RecordingOutput final : public ReceiptOutput {
public:
    // One entry per output call; page is kept so the tests can check the offsets and font size
    // taken from mypos.ini.
    struct Job {
        bool printed; // false: previewed
        QStringList lines;
        ReceiptPage page;
    };
    void print(const ReceiptDocument& receipt) override {
        jobs.push_back({true, receipt.lines(), receipt.page()});
    }
    void preview(const ReceiptDocument& receipt) override {
        jobs.push_back({false, receipt.lines(), receipt.page()});
    }
    std::vector<Job> jobs;
};

class ReceiptsTest : public ReceiptFixture {
protected:
    void SetUp() override {
        openShop(Backend::Sqlite);
        fillShop();
        // Receipts is created after the shop is filled and works with the fixture's dm, clock and
        // this output.
        receipts = std::make_unique<Receipts>(*dm, clock, output);
    }

    RecordingOutput output;
    std::unique_ptr<Receipts> receipts;
};

struct IssueCase {
    ReceiptKind kind;
    ReceiptOccasion occasion;
    const char* serial;
    bool prtpos;
    const char* file;
    bool printed;
};

// Each receipt goes to its file and from there to the printer when prtpos is on,
// to the preview otherwise; a sale reprinted from the history is always previewed.
TEST_F(ReceiptsTest, WritesTheFileAndPrintsOrPreviews) {
    // A sale reissued from the history is always previewed, but a redemption from the history
    // still prints when prtpos is on.
    const IssueCase cases[] = {
        {ReceiptKind::Sale, ReceiptOccasion::Counter, "20240305BH1", true, "pr.txt", true},
        {ReceiptKind::Sale, ReceiptOccasion::History, "20240305BH1", true, "pr.txt", false},
        {ReceiptKind::Sale, ReceiptOccasion::Counter, "20240305BH1", false, "pr.txt", false},
        {ReceiptKind::Recharge, ReceiptOccasion::Counter, "20240305CZ1", true, "prchong.txt", true},
        {ReceiptKind::Recharge, ReceiptOccasion::History, "20240305CZ1", false, "prchong.txt", false},
        {ReceiptKind::Redemption, ReceiptOccasion::History, "20240305LP1", true, "pr.txt", true},
        {ReceiptKind::Redemption, ReceiptOccasion::Counter, "20240305LP1", false, "pr.txt", false},
    };
    // The values 4, 2 and 9 are checked on every job as leftMm, topMm and fontPoints.
    writeFile(QStringLiteral("mypos.ini"), "[Mypos]\nleft=4\ntop=2\nfontsize=9\n");
    for (const IssueCase& c : cases) {
        SCOPED_TRACE(c.serial + std::string(c.prtpos ? " prtpos=1" : " prtpos=0") +
                     (c.occasion == ReceiptOccasion::History ? " from the history" : " at the counter"));
        writeFile(QStringLiteral("pubsinfo.ini"),
                  c.prtpos ? "[Mycount]\nprtpos=1\n" : "[Mycount]\nprtpos=0\n");
        // Old receipt files and jobs are cleared so a stale file cannot satisfy the read below.
        QFile::remove(path(QStringLiteral("pr.txt")));
        QFile::remove(path(QStringLiteral("prchong.txt")));
        output.jobs.clear();

        ASSERT_TRUE(
            receipts->issue(c.kind, c.occasion, QStringLiteral("8001"), QString::fromLatin1(c.serial)));

        const QByteArray file = readFile(QString::fromLatin1(c.file));
        // A separate ReceiptBuilder given the same inputs must produce the same bytes; value_or
        // turns a failed build into an empty array.
        EXPECT_EQ(file, ReceiptBuilder(*dm, clock)
                            .build(c.kind, c.occasion, QStringLiteral("8001"), QString::fromLatin1(c.serial))
                            .value_or(QByteArray()));
        ASSERT_EQ(output.jobs.size(), 1u);
        EXPECT_EQ(output.jobs[0].printed, c.printed);
        // The output gets the lines parsed back from the file, not a separate rendering.
        EXPECT_EQ(output.jobs[0].lines, ReceiptDocument::fromFile(file, {}).lines());
        EXPECT_EQ(output.jobs[0].page.leftMm, 4);
        EXPECT_EQ(output.jobs[0].page.topMm, 2);
        EXPECT_EQ(output.jobs[0].page.fontPoints, 9);
    }
}

// A blank card number stops the recharge receipt before any file is written or any output call is
// made.
TEST_F(ReceiptsTest, RechargeWithoutCardPrintsNothing) {
    EXPECT_FALSE(receipts->issue(ReceiptKind::Recharge, ReceiptOccasion::Counter, QStringLiteral(" "),
                                 QStringLiteral("20240305CZ1")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("prchong.txt"))));
    EXPECT_TRUE(output.jobs.empty());
}

// A receipt file that cannot be written stops before printing and is reported
// through the action guard like any other failure.
TEST_F(ReceiptsTest, UnwritableReceiptFileIsReported) {
    // A directory named pr.txt makes the write fail; runAction returns false and shows the failure
    // as exactly one message naming the file.
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("pr.txt")));
    ScriptedPrompter prompter;
    EXPECT_FALSE(runAction(prompter, [&] {
        receipts->issue(ReceiptKind::Sale, ReceiptOccasion::Counter, QStringLiteral("8001"),
                        QStringLiteral("20240305BH1"));
    }));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("无法写入文件"))) << prompter.last().toStdString();
    EXPECT_TRUE(prompter.last().contains(QStringLiteral("pr.txt")));
    EXPECT_TRUE(output.jobs.empty());
}

} // namespace
} // namespace vd::test
