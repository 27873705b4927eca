#pragma once

#include <QString>

namespace vd {

class Database;

// Removes a member with everything recorded under its card number: the member
// row, its photo (`mempic`), its sale orders (`dindang`) with their lines
// (`buydemo`), its recharges (`inpay`), its points history (`mingxi`) and its
// redemption orders (`getliping`) with their lines (`getlpminxi`). Rows of
// other members stay, also the points its referrer was given for it.
//
// The rows of the main database go in one transaction. The photo lives in the
// picture database: on PostgreSQL that is the same database and the photo goes
// in the same transaction; on SQLite it is a separate file, and since a
// write-ahead-logged SQLite commits each file on its own, both transactions are
// held open while everything is deleted and the photo's is committed first. A
// failure before that commit leaves everything as it was; a failure of the
// main commit after it (a full disk) leaves the member without a photo, which
// the operator was deleting anyway, and never a photo that a later member with
// the same card number would inherit.
//
// DbError on failure.
void deleteMember(Database& dm, const QString& cardnum);

} // namespace vd
