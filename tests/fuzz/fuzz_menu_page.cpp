// Feeds arbitrary bytes to the member menu as the shop's own menu page, with
// rights taken from the first byte, and clicks all over the shown page. Whatever
// the page, building the menu leaves no section of a missing right, a click
// reports an anchor name the page really has (or nothing), a left click sends
// exactly that id, and every id finds its command or none.
#include "fuzz_check.h"

#include "app/commands.h"
#include "app/menu_page.h"
#include "ui/session.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

namespace {

QSet<QString> anchorNames(const QTextDocument* doc) {
    QSet<QString> names;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            for (const QString& name : it.fragment().charFormat().anchorNames())
                names.insert(name);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until the process ends: destroyed from exit() it would outlive the
    // platform's devices.
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The shipped page is under 2 KB; longer pages only make the layout slower.
    if (size == 0 || size > 16384)
        return 0;
    vd::Rights rights;
    const int flags[] = {vd::kRightFields, vd::kRightLevels, vd::kRightAddMember, vd::kRightRecharge};
    for (int i = 0; i < 4; ++i)
        rights.d[static_cast<std::size_t>(flags[i] - 1)] = (data[0] >> i) & 1;
    const QString source =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    const QString page = vd::buildMemberMenu(source, rights);
    for (int flag : flags) {
        if (rights.granted(flag))
            continue;
        const QString open = QStringLiteral("<myvip%1>").arg(flag);
        const QString close = QStringLiteral("</myvip%1>").arg(flag);
        const qsizetype at = page.indexOf(open);
        fuzzCheck(at < 0 || page.indexOf(close, at + open.size()) < 0);
    }

    static QTextBrowser* browser = [] {
        auto* b = new QTextBrowser;
        b->resize(200, 360);
        return b;
    }();
    static vd::MenuClicks* clicks = new vd::MenuClicks(browser);
    browser->setHtml(page);
    const QSet<QString> names = anchorNames(browser->document());

    QString sent;
    bool sentOnce = false;
    const QMetaObject::Connection connection =
        QObject::connect(clicks, &vd::MenuClicks::clicked, [&](const QString& id) {
            fuzzCheck(!sentOnce);
            sentOnce = true;
            sent = id;
        });
    QWidget* viewport = browser->viewport();
    for (int y = 2; y < viewport->height(); y += 17) {
        for (int x = 2; x < viewport->width(); x += 29) {
            const QPoint pos(x, y);
            const QString id = vd::anchorIdAt(browser, pos);
            fuzzCheck(id.isEmpty() || names.contains(id));
            (void)vd::memberCommand(id);
            (void)vd::consumptionCommand(id);
            if ((x + y) % 3 != 0)
                continue;
            sent.clear();
            sentOnce = false;
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), viewport->mapToGlobal(QPointF(pos)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &release);
            fuzzCheck(sent == id && sentOnce == !id.isEmpty());
        }
    }
    QObject::disconnect(connection);
    return 0;
}
