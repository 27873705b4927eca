/*
 * Sets the program's look. applyLook makes Chinese the default locale and loads Qt's Chinese
 * translations from Qt's translation folder when they are there. Then it calls applyStyle, which
 * picks the Fusion style, the first installed CJK font at 10 points, and the installation's style
 * sheet.
 */
#include "look.h"

#include "util/program_folder.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

namespace vd {

void applyLook(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Each translator is parented to the application so it lives as long; one that fails to load
    // is freed at once.
    for (const char* name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QLatin1String(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(translator);
        else
            delete translator;
    }
    applyStyle(app);
}

void applyStyle(QApplication& app) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The families are tried in this order; if none is installed, the default font stays.
    for (const char* family : {"Noto Sans CJK SC", "WenQuanYi Micro Hei", "Source Han Sans SC"}) {
        if (QFontDatabase::hasFamily(QLatin1String(family))) {
            QFont font{QString::fromLatin1(family)};
            font.setPointSizeF(10);
            QApplication::setFont(font);
            break;
        }
    }
    QFile sheet(installedPath(QStringLiteral("style/amethyst.qss")));
    // A missing or unreadable style sheet is skipped without a message.
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

} // namespace vd
