#pragma once

#include <QString>
#include <functional>

// What the three postings (sale, recharge, redemption) share: the outcome they
// return and the system parameters they read.
namespace vd {

// What a posting did: done, with the serial number and the member's balance
// and points after it; or refused, with the text the operator is shown, and
// nothing written. A database failure is not an outcome: it throws DbError,
// and nothing is written either.
struct PostingOutcome {
    bool done = false;
    QString message; // the refusal; empty when done
    QString serial;
    double balance = 0; // the member's `yuer` after the posting
    double points = 0;  // the member's `jifen` after the posting

    static PostingOutcome refused(const QString& message);
    static PostingOutcome posted(const QString& serial, double balance, double points);
    explicit operator bool() const { return done; }
};

// The system parameters a posting reads when it posts.
struct PostingParameters {
    // Spending in yuan of a referred member that earns its referrer 1 point; 0 is off.
    int addnum = 0;
    // Recompute the member's level from the points left after a redemption.
    bool rejifen = false;

    // pubsinfo.ini of the program folder, read now.
    static PostingParameters fromSettings();
};

using ParameterSource = std::function<PostingParameters()>;

} // namespace vd
