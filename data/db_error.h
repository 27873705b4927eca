#pragma once

#include <QString>
#include <stdexcept>

namespace vd {

// A database failure: a short Chinese sentence for the operator that names the
// file or server, and a full text (driver, database, statement) for the log.
// Bound values are never part of either text, so no password or card secret
// reaches a message box or a log.
//
// Screens catch DbError at one place per user action (the handler of the button
// or menu command), show text() in a message box and abandon the action; an open
// Transaction has already rolled back by then. It must never cross the event loop.
class DbError : public std::runtime_error {
public:
    // What went wrong, for callers that react to more than the text.
    enum class Kind {
        Failure,            // any other failure of a statement or a file
        Settings,           // syslib/database.ini cannot be used
        Busy,               // another program held a lock for longer than the program waits
        ReadOnly,           // the database, its folder or its server refuses writes
        Corrupt,            // the file fails its integrity check or is not a database
        PictureFileMissing, // piclib.db is gone while syslib.db is there
        MalformedText,      // a bound text holds a NUL or a lone surrogate: refused before the driver
        ConnectionLost,     // the connection to the server broke; nothing of the work was committed
        CommitUnknown,      // the connection broke while COMMIT was under way: the work may be stored
    };

    DbError(const QString& text, const QString& detail = {}, Kind kind = Kind::Failure);

    // Short text for the operator.
    const QString& text() const { return text_; }
    // Full text with the driver's own message and the statement, for the log.
    const QString& detail() const { return detail_; }
    Kind kind() const { return kind_; }
    bool isBusy() const { return kind_ == Kind::Busy; }
    bool isConnectionLost() const { return kind_ == Kind::ConnectionLost; }

private:
    QString text_;
    QString detail_;
    Kind kind_;
};

} // namespace vd
