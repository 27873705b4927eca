/*
 * Builds the referral report screen. On the left is a card lookup panel with its member facts; on
 * the right, an export button sits above a tab holding the list of referred members. When the
 * panel reports a found member or a failed lookup, listReferred queries the members whose referrer
 * is that card, shows them in the list and reports their count through the prompter. lookUp and
 * prepare let the caller drive the panel from outside.
 */
#include "members/referral_report_screen.h"

#include "members/card_lookup_panel.h"
#include "members/member_summary_block.h"
#include "members/picker_search.h"
#include "members/referrals.h"
#include "reports/list_output.h"
#include "reports/preview_sink.h"
#include "ui/action_guard.h"
#include "ui/list_model.h"
#include "ui/list_panel.h"
#include "ui/page_navigator.h"
#include "ui/widgets.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vd {

// preview_ is declared before output_ and output_ takes *preview_, so that declaration order must
// hold. The ListPanel is built afterwards from *output_.
ReferralReportScreen::ReferralReportScreen(Database& dm, Prompter& prompter, DialogService& dialogs,
                                           QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter), preview_(std::make_unique<PreviewSink>(this, prompter)),
      output_(std::make_unique<ReportListOutput>(prompter, *preview_)) {
    setObjectName(QStringLiteral("Tmyoffline"));
    setWindowTitle(QStringLiteral("会员推荐下线统计"));

    lookup_ = new CardLookupPanel(dm_, prompter_, dialogs, this);
    // In FindMember mode the panel's picker searches the member table.
    lookup_->setPickerMode(FindMember);
    lookup_->summary()->setFactsTitle(QStringLiteral("会员基本资料"));
    auto* exportButton = toolButton(QStringLiteral("SpeedButton4"), QStringLiteral("导出EXCEL"), this);

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(lookup_, 1);

    ListPanel::Options options;
    list_ = new ListPanel(dm_, prompter_, *output_, options, this);
    list_->setColumns({{QStringLiteral("序号"), 64},
                       {QStringLiteral("会员卡号"), 110},
                       {QStringLiteral("会员姓名"), 85},
                       {QStringLiteral("会员等级"), 116},
                       {QStringLiteral("联系电话"), 139},
                       {QStringLiteral("注册日期"), 160}});
    // The registration date takes the room left, without a scroll bar across.
    list_->grid().horizontalHeader()->setStretchLastSection(true);
    // The whole list shows at once: no pages.
    list_->navigator().hide();
    auto* pages = new QTabWidget(this);
    pages->addTab(list_, QStringLiteral("会员推荐下线列表"));

    auto* right = new QVBoxLayout;
    auto* tools = new QHBoxLayout;
    tools->addWidget(exportButton);
    tools->addStretch();
    right->addLayout(tools);
    right->addWidget(pages, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(side);
    layout->addLayout(right, 1);

    // On a found member the card comes from the panel's card text; on a failed lookup the signal
    // carries the card. Either way, a card that no member holds still lists whom it referred.
    connect(lookup_, &CardLookupPanel::memberFound, this,
            [this] { runAction(prompter_, [this] { listReferred(lookup_->cardText()); }); });
    connect(lookup_, &CardLookupPanel::lookupFailed, this,
            [this](const QString& card) { runAction(prompter_, [&] { listReferred(card); }); });
    connect(exportButton, &QToolButton::clicked, list_, &ListPanel::exportList);
}

ReferralReportScreen::~ReferralReportScreen() = default;

void ReferralReportScreen::prepare() {
    // Empties the panel and the rows; no count message is shown until the next lookup.
    lookup_->reset();
    list_->model().clearRows();
}

void ReferralReportScreen::lookUp() {
    lookup_->lookUp();
}

// The list is emptied before the query runs. referredMembers trims the card and matches tuiper
// exactly. The count is the number of rows returned: three referred members give "该会员共推荐了3名会员",
// and no rows still prompt with 0.
void ReferralReportScreen::listReferred(const QString& card) {
    list_->model().clearRows();
    const std::vector<Row> rows = referredMembers(dm_, card);
    list_->model().showRows(rows, referralColumns());
    prompter_.info(referralCountText(int(rows.size())));
}

} // namespace vd
