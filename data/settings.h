#pragma once

#include "util/atomic_file.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The small INI files beside the program and in syslib/. Nothing is cached: every
// getter opens its file when it is called, so a value saved on one screen counts at
// the next read anywhere. Every writer puts the keys of one save into the file in a
// single atomic write and reports failure with the reason the operator is shown.
//
// Reading rules, common to all getters unless one says otherwise:
// - a missing or unreadable file is never created by reading and gives the
//   documented value for a missing file (normally the default);
// - a switch is on only when its value, read as an integer, is exactly 1;
// - a number is read as an integer, and a value that is not an integer counts as 0;
// - an empty value means not set and gives the default.
namespace vd::settings {

// The password key that enciphers stored passwords when the installation names no
// other. It must equal the password cipher's own default key.
inline constexpr const char* kDefaultPasswordKeyValue = "907381";

// pubsinfo.ini, section Mycount: the system parameters, saved by the parameters
// screen.
class SystemParameters {
public:
    struct Values {
        bool prtpos = false;
        bool mdbback = false;
        bool showtip = false;
        QString path;
        bool rejifen = false;
        bool passempty = false;
        double getnum = 0; // written truncated to a whole number
        double addnum = 0; // written truncated to a whole number
        bool myclear = false;
        int myday = 5;
        QString autopath; // folder of the daily backups; empty: backup/ in the program folder
    };

    static QString filePath();

    // Print receipts at once, without a preview.
    static bool prtpos();
    // Back up the main database at every exit.
    static bool mdbback();
    // Ask before the exit backup.
    static bool showtip();
    // Folder for the exit backup; empty when not set.
    static QString path();
    // Recompute the member's level after a points redemption.
    static bool rejifen();
    // Members may have an empty card password: on when the integer is greater than 0,
    // and on when the file is missing.
    static bool passempty();
    // Points credited to the referrer when a new member names one.
    static int getnum();
    // Spending in yuan of a referred member that earns its referrer 1 point; 0 is off.
    static int addnum();
    // Automatic clearing of old log records.
    static bool myclear();
    // Age in days for that clearing; 5 when not set.
    static int myday();
    // Folder of the automatic daily backups as set; empty when not set (the
    // program folder's backup/ is meant then).
    static QString autopath();

    // Every value at once, for the parameters screen.
    static Values read();
    // Writes every key; `path` only when it is not empty (an empty one keeps the old);
    // an empty `autopath` clears a stored one and adds no key otherwise.
    static WriteResult write(const Values& values);
};

// mypos.ini, section Mypos: the layout of the POS receipt.
class ReceiptLayout {
public:
    struct Values {
        QString title;
        int left = 5;
        int top = 5;
        int fontsize = 8;
    };

    static QString defaultTitle(); // "消费清单"

    static QString filePath();

    // Title line of the receipt.
    static QString title();
    // The values printing uses: margins in millimetres and the font size in
    // points. A value that is not a whole number gives the default here, not 0:
    // left 3, top 5, font size 8.
    static int left();
    static int top();
    static int fontsize();
    // The left margin as the receipt settings screen shows it; 5 when not set.
    static int leftOnSettingsScreen();

    // Every value as the receipt settings screen shows it.
    static Values read();
    // Writes all four keys; an empty title is saved as the default title.
    static WriteResult write(const Values& values);
};

// mypos.ini, section Mypos, beside the layout: how receipts reach the printer.
// The system printer prints the page layout above; the other ways send the
// receipt file's bytes as ESC/POS commands to a thermal printer.
class ReceiptPrinter {
public:
    // `prtway`: 0 (or anything else) the system printer, 1 a device file
    // (/dev/usb/lp0), 2 a network address (host:9100), 3 a printer queue of the
    // system, printed raw.
    enum class Way { System = 0, Device = 1, Network = 2, Queue = 3 };
    struct Values {
        Way way = Way::System;
        QString address;     // `prtaddr`: the device file, host:port or queue name
        int paper = 58;      // `paper`: 58 or 80 (millimetres); anything else is 58
        bool cut = true;     // `prtcut`: cut after each receipt; on when not set
        bool drawer = false; // `drawer`: open the cash drawer after a cash sale or a recharge
        bool escpos() const { return way != Way::System; }
    };

    static Values read();
    // Writes the five keys, keeping the layout's.
    static WriteResult write(const Values& values);
};

// softinfo.ini, section Mycount: the shop's own information. Only the shop
// information screen reads it.
class ShopInformation {
public:
    struct Values {
        QString softname; // shop name
        QString softtel;  // shop telephone
        QString address;
        QString softqq; // the shop's messaging account, shown as "微信号："
        QString dem;    // shop description
    };

    static QString filePath();

    static Values read();
    // Replaces the whole file with the five keys (empty ones included).
    static WriteResult write(const Values& values);
};

// tiinfo.ini, section Mycount: the title of the printed member report.
class ReportTitle {
public:
    static QString filePath();

    // Empty when not set.
    static QString retitle();
    // Replaces the whole file with the single key.
    static WriteResult write(const QString& retitle);
};

// syslib/mysys.ini, section Mycount: the columns three lists show, each a
// comma-separated list of column names.
class DisplayedColumns {
public:
    enum class List {
        Members,          // tabformem
        MemberStatistics, // tabformembb
        History,          // tabforhis
    };

    static QString filePath();
    static QString key(List list);
    static QStringList defaultColumns(List list);

    // The stored names, trimmed, empty ones skipped; the default when the file, the
    // key or the value is missing or blank.
    static QStringList columns(List list);
    static QStringList tabformem() { return columns(List::Members); }
    static QStringList tabformembb() { return columns(List::MemberStatistics); }
    static QStringList tabforhis() { return columns(List::History); }

    // Stores the names joined with ",".
    static WriteResult write(List list, const QStringList& columns);
};

// syslib/tcs.ini: sign-ins remembered on this computer, one section per user name
// (trimmed). The file is created by the first save. It holds sign-in tokens, so
// every save leaves it readable by its owner only.
class RememberedSignIns {
public:
    static QString filePath();

    // Remembered user names in file order.
    static QStringList users();
    // A key of a user's section; empty when not set.
    static QString value(const QString& user, const QString& key);
    // Writes keys of a user's section together, adding the section when needed.
    static WriteResult setValues(const QString& user, const QList<QPair<QString, QString>>& values);
    static WriteResult setValue(const QString& user, const QString& key, const QString& value);
    // Removing what is not there succeeds without touching or creating the file.
    static WriteResult eraseValue(const QString& user, const QString& key);
    static WriteResult eraseUser(const QString& user);
};

// syslib/install.ini, section Install: what one installation fixes once, edited by
// whoever installs the program. Vendor texts and addresses are empty unless set; a
// feature whose address is empty stays off.
class InstallationSettings {
public:
    struct Values {
        QString passkey;       // password key of the stored passwords
        QString website;       // vendor's web site
        QString forum;         // vendor's user forum
        QString webshop;       // vendor's web shop (about window button)
        QString feedbackmail;  // address of the feedback mail
        QString credit;        // credit line of the status bar and the about window
        QString linktext;      // text of the about window's web site link
        QString shoptext;      // text of the about window's web shop button
        QString servicehost;   // host of the vendor's web service, e.g. "http://host"
        QString stripendpoint; // advertising-strip endpoint below "/dt/"
        QString updateurl;     // address of the version information file
    };

    static QString filePath();

    // The password key; kDefaultPasswordKeyValue when not set. Every stored password
    // depends on it, so it may only change together with them.
    static QString passkey();
    // Every value; the password key as passkey() gives it.
    static Values read();
    // Writes every key, keeping others and comments.
    static WriteResult write(const Values& values);
};

} // namespace vd::settings
