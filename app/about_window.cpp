/*
 * Builds the about dialog from the installation settings, read once at construction. It shows a
 * banner title, the program version and a credit line, and adds a website link and a shop button
 * only when the settings name them. An empty credit, link text or shop text falls back to built-in
 * wording. The window stays above others, and its size is fixed to fit whichever rows were added.
 */
#include "about_window.h"

#include "data/settings.h"
#include "update_check.h"

#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vd {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QStringLiteral("关于本软件"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    const auto install = settings::InstallationSettings::read();

    auto* layout = new QVBoxLayout(this);
    // Only a bottom margin, so the banner reaches the dialog's sides and top.
    layout->setContentsMargins(0, 0, 0, 12);
    auto* banner = new QLabel(QStringLiteral("Kelvora会员管理系统"), this);
    banner->setObjectName(QStringLiteral("aboutTitle"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumSize(460, 150);
    QFont f = banner->font();
    // The banner font is 2.2 times the label's default, e.g. 9 pt becomes 19.8 pt.
    f.setPointSizeF(f.pointSizeF() * 2.2);
    f.setBold(true);
    banner->setFont(f);
    auto* shadow = new QGraphicsDropShadowEffect(banner);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(6);
    shadow->setColor(QColor(0, 0, 0, 140));
    banner->setGraphicsEffect(shadow);
    layout->addWidget(banner);

    auto* version = new QLabel(QStringLiteral("版本 V%1").arg(remote::programVersion().toString()), this);
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    auto* credit = new QLabel(
        install.credit.isEmpty() ? QStringLiteral("Kelvora 会员管理 · 为小店而做") : install.credit, this);
    credit->setObjectName(QStringLiteral("aboutCredit"));
    credit->setAlignment(Qt::AlignCenter);
    credit->setWordWrap(true);
    layout->addWidget(credit);

    const QString site = install.website;
    if (!site.isEmpty()) {
        // Both the address and the link text are HTML-escaped before they go into the anchor, so
        // text from the settings cannot add markup to the label.
        auto* link = new QLabel(
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(site.toHtmlEscaped(),
                     (install.linktext.isEmpty() ? QStringLiteral("访问开发商网站") : install.linktext)
                         .toHtmlEscaped()),
            this);
        link->setAlignment(Qt::AlignCenter);
        link->setOpenExternalLinks(true);
        layout->addWidget(link);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const QString shop = install.webshop;
    if (!shop.isEmpty()) {
        auto* shopButton =
            new QPushButton(install.shoptext.isEmpty() ? QStringLiteral("访问网店") : install.shoptext, this);
        // The lambda holds its own copy of the shop address, so it does not depend on the local
        // settings object after the constructor returns.
        connect(shopButton, &QPushButton::clicked, this, [shop] { QDesktopServices::openUrl(QUrl(shop)); });
        buttons->addWidget(shopButton);
    }
    auto* close = new QPushButton(QStringLiteral("确定"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    buttons->addSpacing(12);
    layout->addLayout(buttons);
    // The size is fixed only after every optional row is added, so it matches what this
    // installation shows.
    setFixedSize(sizeHint());
}

} // namespace vd
