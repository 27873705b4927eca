#pragma once

#include <QString>
#include <stdexcept>

namespace vd {

// A database failure: the driver's message for the operator, and a full text
// (driver, database, statement) for debugging. Bound values are never part of
// either text, so no password or card secret reaches a message box or a log.
//
// Screens catch DbError at one place per user action (the handler of the button
// or menu command), show text() in a message box and abandon the action; an open
// Transaction has already rolled back by then. It must never cross the event loop.
class DbError : public std::runtime_error {
public:
    enum class Kind {
        Other,
        // Another program held a lock the statement needed (SQLite "database is
        // locked"; a PostgreSQL deadlock, serialization failure or lock timeout).
        // The whole transaction may be run again.
        Busy,
    };

    DbError(const QString& text, const QString& detail = {}, Kind kind = Kind::Other);

    // Short text for the operator: the driver's own message.
    const QString& text() const { return text_; }
    // Full text with the statement, for debugging.
    const QString& detail() const { return detail_; }
    Kind kind() const { return kind_; }
    bool isBusy() const { return kind_ == Kind::Busy; }

private:
    QString text_;
    QString detail_;
    Kind kind_;
};

} // namespace vd
