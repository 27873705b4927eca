/*
 * Reads and writes the program's small INI files, one class per file, with nothing cached between
 * calls. Each getter builds a Reader, which loads one file and reads one section under the shared
 * rules, and each `read()` builds a single Reader, so the file is opened once for all its values.
 * Most writers pass a lambda to updateIniFile that sets keys on the IniFile it is given, either
 * through a Writer bound to one section or directly. ShopInformation and InstallationSettings
 * drive both reading and writing from one table of keys and member pointers, and ReportTitle alone
 * builds a fresh IniFile and saves it whole.
 */
#include "settings.h"

#include "util/ini_file.h"
#include "util/program_folder.h"
#include "util/values.h"

#include <cmath>
#include <optional>
#include <utility>

namespace vd::settings {
namespace {

// The section name shared by pubsinfo.ini, softinfo.ini, tiinfo.ini and syslib/mysys.ini.
constexpr const char* kMycount = "Mycount";

// Paths are resolved by programPath, so every file lives relative to the program folder.
QString programFile(const char* relative) {
    return programPath(QString::fromLatin1(relative));
}

// One section of a file, read once, under the reading rules.
class Reader {
public:
    // `found_` is filled in by IniFile::load through the pointer while `ini_` is being
    // constructed.
    Reader(const QString& path, const char* section)
        : ini_(IniFile::load(path, &found_)), section_(QString::fromLatin1(section)) {}

    // Whether the file was there and readable.
    bool found() const { return found_; }

    // Nothing when the file, the key or the value is missing.
    std::optional<QString> text(const char* key) const {
        // An empty value is treated exactly like a missing key, so callers fall back to their
        // default for both.
        const std::optional<QString> value = ini_.value(section_, QString::fromLatin1(key));
        if (!value || value->isEmpty())
            return std::nullopt;
        return value;
    }
    QString text(const char* key, const QString& fallback) const { return text(key).value_or(fallback); }
    // A missing key gives `fallback`, but a present value that is not an integer gives 0. With
    // fallback 5, a missing key gives 5 and "abc" gives 0.
    int number(const char* key, int fallback) const {
        const std::optional<QString> value = text(key);
        return value ? toInt(*value, 0) : fallback;
    }
    // A whole number, or `fallback` when the value is missing or not one.
    int wholeOr(const char* key, int fallback) const {
        // Unlike number(), this gives `fallback` both when the key is missing and when the value
        // is not an integer.
        const std::optional<QString> value = text(key);
        return value ? toInt(*value, fallback) : fallback;
    }
    // Only the integer 1 turns a switch on: "1" is on, while "2", "yes" and a missing key are off.
    bool isOn(const char* key) const { return number(key, 0) == 1; }

private:
    // Declared before `ini_` on purpose: members initialise in declaration order, so this `false`
    // is set first and load() then overwrites it. In the other order, the initialiser would reset
    // the result of load().
    bool found_ = false;
    IniFile ini_;
    QString section_;
};

// Writes keys of one section together, keeping everything else in the file.
class Writer {
public:
    // Holds a reference, so a Writer must not outlive the IniFile. Here each one lives only inside
    // an update lambda.
    explicit Writer(IniFile& ini, const char* section) : ini_(ini), section_(QString::fromLatin1(section)) {}

    void text(const char* key, const QString& value) {
        ini_.setValue(section_, QString::fromLatin1(key), value);
    }
    void number(const char* key, int value) { text(key, QString::number(value)); }
    // Switches are written as "1" and "0" so that Reader::isOn reads back exactly what was saved.
    void flag(const char* key, bool on) { text(key, on ? QStringLiteral("1") : QStringLiteral("0")); }
    // The whole part of an amount typed in a number box (2.7 is saved as 2).
    void wholeNumber(const char* key, double value) { text(key, plainNumber(std::trunc(value))); }

private:
    IniFile& ini_;
    QString section_;
};

} // namespace

// ---- pubsinfo.ini

namespace {
constexpr const char* kPubsinfo = "pubsinfo.ini";
} // namespace

QString SystemParameters::filePath() {
    return programFile(kPubsinfo);
}

bool SystemParameters::prtpos() {
    return Reader(filePath(), kMycount).isOn("prtpos");
}

bool SystemParameters::mdbback() {
    return Reader(filePath(), kMycount).isOn("mdbback");
}

bool SystemParameters::showtip() {
    return Reader(filePath(), kMycount).isOn("showtip");
}

QString SystemParameters::path() {
    return Reader(filePath(), kMycount).text("path", QString());
}

bool SystemParameters::rejifen() {
    return Reader(filePath(), kMycount).isOn("rejifen");
}

// When the file is missing this is on, but when the file exists without the key it is off. Unlike
// isOn, a value of "2" also turns it on.
bool SystemParameters::passempty() {
    const Reader reader(filePath(), kMycount);
    return !reader.found() || reader.number("passempty", 0) > 0;
}

int SystemParameters::getnum() {
    return Reader(filePath(), kMycount).number("getnum", 0);
}

int SystemParameters::addnum() {
    return Reader(filePath(), kMycount).number("addnum", 0);
}

bool SystemParameters::myclear() {
    return Reader(filePath(), kMycount).isOn("myclear");
}

// A missing key gives 5, but a non-integer value gives 0.
int SystemParameters::myday() {
    return Reader(filePath(), kMycount).number("myday", 5);
}

QString SystemParameters::autopath() {
    return trimmed(Reader(filePath(), kMycount).text("autopath", QString()));
}

SystemParameters::Values SystemParameters::read() {
    const Reader reader(filePath(), kMycount);
    Values values;
    values.prtpos = reader.isOn("prtpos");
    values.mdbback = reader.isOn("mdbback");
    values.showtip = reader.isOn("showtip");
    values.path = reader.text("path", QString());
    values.rejifen = reader.isOn("rejifen");
    values.passempty = !reader.found() || reader.number("passempty", 0) > 0;
    values.getnum = reader.number("getnum", 0);
    values.addnum = reader.number("addnum", 0);
    values.myclear = reader.isOn("myclear");
    values.myday = reader.number("myday", 5);
    values.autopath = trimmed(reader.text("autopath", QString()));
    return values;
}

WriteResult SystemParameters::write(const Values& values) {
    return updateIniFile(filePath(), [&](IniFile& ini) {
        Writer writer(ini, kMycount);
        writer.flag("prtpos", values.prtpos);
        writer.flag("mdbback", values.mdbback);
        writer.flag("showtip", values.showtip);
        // The blank check uses the trimmed path, but the path is stored as typed, with its spaces.
        if (!trimmed(values.path).isEmpty())
            writer.text("path", values.path);
        writer.flag("rejifen", values.rejifen);
        writer.flag("passempty", values.passempty);
        // std::trunc rounds toward zero, so -2.7 is saved as -2.
        writer.wholeNumber("getnum", values.getnum);
        writer.wholeNumber("addnum", values.addnum);
        writer.flag("myclear", values.myclear);
        // A myday of 0 or less (no age chosen on the screen) is stored as an empty value.
        if (values.myday > 0)
            writer.number("myday", values.myday);
        else
            writer.text("myday", QString());
        const QString autopath = trimmed(values.autopath);
        // The key is written when a folder is set, or when the file already has an autopath key,
        // even an empty one. That overwrites an old folder with empty and never adds an empty key
        // to a file that lacked it.
        if (!autopath.isEmpty() || ini.value(QString::fromLatin1(kMycount), QStringLiteral("autopath")))
            writer.text("autopath", autopath);
    });
}

// ---- mypos.ini

namespace {
constexpr const char* kMypos = "Mypos";
} // namespace

QString ReceiptLayout::defaultTitle() {
    return QStringLiteral("消费清单");
}

QString ReceiptLayout::filePath() {
    return programFile("mypos.ini");
}

QString ReceiptLayout::title() {
    return Reader(filePath(), kMypos).text("title", defaultTitle());
}

// Printing and the settings screen disagree on purpose. With no key, print uses 3 and
// leftOnSettingsScreen() gives 5. With "abc", print uses 3 and the screen shows 0.
int ReceiptLayout::left() {
    return Reader(filePath(), kMypos).wholeOr("left", 3);
}

int ReceiptLayout::leftOnSettingsScreen() {
    return Reader(filePath(), kMypos).number("left", 5);
}

int ReceiptLayout::top() {
    return Reader(filePath(), kMypos).wholeOr("top", 5);
}

int ReceiptLayout::fontsize() {
    return Reader(filePath(), kMypos).wholeOr("fontsize", 8);
}

// Uses number(), so a non-integer top or fontsize shows as 0 here, while top() and fontsize()
// print with their defaults.
ReceiptLayout::Values ReceiptLayout::read() {
    const Reader reader(filePath(), kMypos);
    Values values;
    values.title = reader.text("title", defaultTitle());
    values.left = reader.number("left", 5);
    values.top = reader.number("top", 5);
    values.fontsize = reader.number("fontsize", 8);
    return values;
}

WriteResult ReceiptLayout::write(const Values& values) {
    return updateIniFile(filePath(), [&](IniFile& ini) {
        Writer writer(ini, kMypos);
        const QString title = trimmed(values.title);
        // The title is trimmed before saving, and a blank one becomes the default title.
        writer.text("title", title.isEmpty() ? defaultTitle() : title);
        writer.number("left", values.left);
        writer.number("top", values.top);
        writer.number("fontsize", values.fontsize);
    });
}

// Shares mypos.ini and its Mypos section with ReceiptLayout.
ReceiptPrinter::Values ReceiptPrinter::read() {
    const Reader reader(ReceiptLayout::filePath(), kMypos);
    Values values;
    const int way = reader.number("prtway", 0);
    // Anything outside 1..3, such as 7, 0 or a non-integer, selects the system printer.
    values.way = way >= 1 && way <= 3 ? Way(way) : Way::System;
    values.address = trimmed(reader.text("prtaddr", QString()));
    // Only 80 selects 80 mm paper; 76, 0 or a missing key give 58.
    values.paper = reader.number("paper", 58) == 80 ? 80 : 58;
    // A missing key reads as 1, so cutting is on. A non-integer reads as 0, so cutting is off.
    values.cut = reader.number("prtcut", 1) == 1;
    values.drawer = reader.isOn("drawer");
    return values;
}

WriteResult ReceiptPrinter::write(const Values& values) {
    // Writes only the printer's five keys; the layout's keys in the same section stay as they are.
    return updateIniFile(ReceiptLayout::filePath(), [&](IniFile& ini) {
        Writer writer(ini, kMypos);
        writer.number("prtway", int(values.way));
        writer.text("prtaddr", trimmed(values.address));
        writer.number("paper", values.paper == 80 ? 80 : 58);
        writer.flag("prtcut", values.cut);
        writer.flag("drawer", values.drawer);
    });
}

// ---- softinfo.ini

namespace {
using ShopField = QString ShopInformation::Values::*;
// One table drives both read() and write(), so the two always cover the same five keys.
constexpr std::pair<const char*, ShopField> kShopKeys[] = {
    {"softname", &ShopInformation::Values::softname}, {"softtel", &ShopInformation::Values::softtel},
    {"address", &ShopInformation::Values::address},   {"softqq", &ShopInformation::Values::softqq},
    {"dem", &ShopInformation::Values::dem},
};
} // namespace

QString ShopInformation::filePath() {
    return programFile("softinfo.ini");
}

ShopInformation::Values ShopInformation::read() {
    const Reader reader(filePath(), kMycount);
    Values values;
    for (const auto& [key, field] : kShopKeys)
        values.*field = reader.text(key, QString());
    return values;
}

WriteResult ShopInformation::write(const Values& values) {
    // Keys written by hand or by a later version stay; the five are replaced.
    return updateIniFile(filePath(), [&](IniFile& ini) {
        Writer writer(ini, kMycount);
        for (const auto& [key, field] : kShopKeys)
            writer.text(key, values.*field);
    });
}

// ---- tiinfo.ini

QString ReportTitle::filePath() {
    return programFile("tiinfo.ini");
}

QString ReportTitle::retitle() {
    return Reader(filePath(), kMycount).text("retitle", QString());
}

// Saves a brand-new IniFile instead of going through updateIniFile, so every other key and section
// in tiinfo.ini is dropped.
WriteResult ReportTitle::write(const QString& retitle) {
    IniFile ini;
    Writer(ini, kMycount).text("retitle", retitle);
    return ini.save(filePath());
}

// ---- syslib/mysys.ini

QString DisplayedColumns::filePath() {
    return programFile("syslib/mysys.ini");
}

// Returns an empty key for a value outside the three enumerators.
QString DisplayedColumns::key(List list) {
    switch (list) {
    case List::Members:
        return QStringLiteral("tabformem");
    case List::MemberStatistics:
        return QStringLiteral("tabformembb");
    case List::History:
        return QStringLiteral("tabforhis");
    }
    return {};
}

QStringList DisplayedColumns::defaultColumns(List list) {
    switch (list) {
    case List::Members:
        return {"cardnum", "name", "yuer", "paycount", "tel"};
    case List::MemberStatistics:
        return {"cardnum", "name", "yuer", "paycount", "tel", "regdate"};
    case List::History:
        return {"lsh", "buytime", "willpay", "youhuiquan", "dopay", "getjifen", "paywhat", "dem"};
    }
    return {};
}

// "name, ,tel " gives {"name","tel"}; a value made only of commas and spaces gives the defaults.
QStringList DisplayedColumns::columns(List list) {
    const IniFile ini = IniFile::load(filePath());
    QStringList names;
    for (const QString& name :
         ini.value(QString::fromLatin1(kMycount), key(list)).value_or(QString()).split(u',')) {
        if (!trimmed(name).isEmpty())
            names.append(trimmed(name));
    }
    return names.isEmpty() ? defaultColumns(list) : names;
}

// Names are trimmed but blank ones are kept: {" a",""} is stored as "a,", which columns() reads
// back as {"a"}. An empty list is stored as "" and reads back as the defaults.
WriteResult DisplayedColumns::write(List list, const QStringList& columns) {
    QStringList names;
    for (const QString& name : columns)
        names.append(trimmed(name));
    return updateIniFile(filePath(), [&](IniFile& ini) {
        ini.setValue(QString::fromLatin1(kMycount), key(list), names.join(u','));
    });
}

// ---- syslib/tcs.ini

QString RememberedSignIns::filePath() {
    return programFile("syslib/tcs.ini");
}

QStringList RememberedSignIns::users() {
    // An empty section name is removed so that it is never offered as a remembered user.
    QStringList names = IniFile::load(filePath()).sections();
    names.removeAll(QString());
    return names;
}

QString RememberedSignIns::value(const QString& user, const QString& key) {
    // The user is trimmed the same way setValues trims it, so lookups match the stored section.
    return IniFile::load(filePath()).value(trimmed(user), key).value_or(QString());
}

WriteResult RememberedSignIns::setValues(const QString& user, const QList<QPair<QString, QString>>& values) {
    const QString name = trimmed(user);
    // A blank user name is refused before the file is opened or created.
    if (name.isEmpty())
        return WriteResult::failure(QStringLiteral("用户名为空，无法保存"));
    return updateIniFile(
        filePath(),
        [&](IniFile& ini) {
            // Every pair is set within one update, so all the keys of one save are written in a
            // single write.
            for (const auto& [key, value] : values)
                ini.setValue(name, key, value);
        },
        FileAccess::OwnerOnly);
}

WriteResult RememberedSignIns::setValue(const QString& user, const QString& key, const QString& value) {
    return setValues(user, {{key, value}});
}

WriteResult RememberedSignIns::eraseValue(const QString& user, const QString& key) {
    return updateIniFile(
        filePath(), [&](IniFile& ini) { ini.removeKey(trimmed(user), key); }, FileAccess::OwnerOnly);
}

WriteResult RememberedSignIns::eraseUser(const QString& user) {
    // The name is trimmed, so " anna " removes the section "anna".
    return updateIniFile(
        filePath(), [&](IniFile& ini) { ini.removeSection(trimmed(user)); }, FileAccess::OwnerOnly);
}

// ---- syslib/install.ini

namespace {
constexpr const char* kInstall = "Install";

using InstallField = QString InstallationSettings::Values::*;
// Eleven keys, all read and written through the same member pointers.
constexpr std::pair<const char*, InstallField> kInstallKeys[] = {
    {"passkey", &InstallationSettings::Values::passkey},
    {"website", &InstallationSettings::Values::website},
    {"forum", &InstallationSettings::Values::forum},
    {"webshop", &InstallationSettings::Values::webshop},
    {"feedbackmail", &InstallationSettings::Values::feedbackmail},
    {"credit", &InstallationSettings::Values::credit},
    {"linktext", &InstallationSettings::Values::linktext},
    {"shoptext", &InstallationSettings::Values::shoptext},
    {"servicehost", &InstallationSettings::Values::servicehost},
    {"stripendpoint", &InstallationSettings::Values::stripendpoint},
    {"updateurl", &InstallationSettings::Values::updateurl},
};
} // namespace

QString InstallationSettings::filePath() {
    return programFile("syslib/install.ini");
}

QString InstallationSettings::passkey() {
    // A missing or empty passkey falls back to the built-in default key.
    return Reader(filePath(), kInstall).text("passkey", QString::fromLatin1(kDefaultPasswordKeyValue));
}

InstallationSettings::Values InstallationSettings::read() {
    const Reader reader(filePath(), kInstall);
    Values values;
    for (const auto& [key, field] : kInstallKeys)
        values.*field = reader.text(key, QString());
    // Applies the same default as passkey(), so read().passkey always equals passkey().
    if (values.passkey.isEmpty())
        values.passkey = QString::fromLatin1(kDefaultPasswordKeyValue);
    return values;
}

WriteResult InstallationSettings::write(const Values& values) {
    return updateIniFile(filePath(), [&](IniFile& ini) {
        Writer writer(ini, kInstall);
        // An empty field is written as an empty value, which reads back as unset. For passkey,
        // that means the default key.
        for (const auto& [key, field] : kInstallKeys)
            writer.text(key, values.*field);
    });
}

} // namespace vd::settings
