#pragma once

#include <QWidget>
#include <memory>

class QTabWidget;

namespace vd {

class CardLookupPanel;
class Database;
class DialogService;
class ListPanel;
class Prompter;
class ReportListOutput;
class ReportSink;

// The referral report `Tmyoffline` "会员推荐下线统计": a member looked up by
// card, with the members whose referrer is that card listed in the grid `ag1`,
// the newest registration first, and their count.
class ReferralReportScreen final : public QWidget {
    Q_OBJECT
public:
    ReferralReportScreen(Database& dm, Prompter& prompter, DialogService& dialogs, QWidget* parent = nullptr);
    ~ReferralReportScreen() override;

    // Empties the card box, the member facts and the list.
    void prepare();
    // "查找": looks the card up, then lists whom the typed card referred, also
    // when no member has that card (a blank card lists nothing).
    void lookUp();

    CardLookupPanel& lookup() const { return *lookup_; }
    ListPanel& list() const { return *list_; }

private:
    void listReferred(const QString& card);

    Database& dm_;
    Prompter& prompter_;
    std::unique_ptr<ReportSink> preview_;
    std::unique_ptr<ReportListOutput> output_;
    CardLookupPanel* lookup_ = nullptr;
    ListPanel* list_ = nullptr;
};

} // namespace vd
