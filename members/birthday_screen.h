#pragma once

#include "members/birthdays.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QTabWidget;

namespace vd {

class BalanceFooter;
class Clock;
class Database;
class ListPanel;
class Prompter;
class ReportListOutput;
class ReportSink;

// The birthday screen `Tmembirthday` "会员生日提醒": the members whose birthday
// falls in the period the operator clicks, paged in the grid `DBGridEh1` with
// tick boxes and a balance total; the ticked members go to the send list `ag2`,
// which is exported as a workbook or as the phone list `tel.txt`.
class BirthdayScreen final : public QWidget {
    Q_OBJECT
public:
    BirthdayScreen(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent = nullptr);
    ~BirthdayScreen() override;

    // Empties the send list and the note box and shows the member list; the
    // member grid stays empty until a period is chosen.
    void prepare();

    // Lists the members with a birthday in `period`, page 1.
    void showPeriod(BirthdayPeriod period);
    // "将勾选行会员加入发信息列表".
    void addTickedToSendList();
    // "只导出手机号": writes `tel.txt` in the program folder and opens it.
    void exportPhones();
    // "打印".
    void printList();

    ListPanel& list() const { return *list_; }
    const std::vector<GreetingRecipient>& sendList() const { return recipients_; }
    // The total under the balance column, as shown.
    QString footerTotal() const;

    // Where the printout goes; the print preview by default.
    void setReportSink(ReportSink& sink);
    // Opens a written file in a text editor; false when it could not be started.
    // The desktop's editor for text files by default.
    void setFileOpener(std::function<bool(const QString& path)> opener);

private:
    void buildLayout();
    QWidget* buildMemberPage();
    QWidget* buildSendPage();
    void pageShown();
    void showSendList();

    Database& dm_;
    Prompter& prompter_;
    const Clock& clock_;
    std::unique_ptr<ReportSink> preview_;
    ReportSink* sink_;
    std::unique_ptr<ReportListOutput> output_;
    std::function<bool(const QString&)> openFile_;
    std::vector<GreetingRecipient> recipients_;
    bool chosen_ = false; // a period has been listed

    QTabWidget* pages_ = nullptr;
    ListPanel* list_ = nullptr;
    BalanceFooter* footer_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QTableWidget* sendGrid_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
};

} // namespace vd
