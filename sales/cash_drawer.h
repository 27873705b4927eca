#pragma once

#include <QString>

namespace vd {

class Clock;
class Database;
class Prompter;
class ReceiptOutput;

// The cash drawer hangs on the ESC/POS receipt printer and opens on its pulse.
// Every opening is written to `auditlog` with the operator and the time, so
// that the owner sees a drawer opened without a sale.
namespace cash_drawer {

// Whether the drawer opens after a cash sale or a recharge: an ESC/POS
// receipt printer is chosen and its drawer is ticked in "POS小票设定".
bool opensAfterPayment();

// Writes the audit row of an opening; `serial` is the sale or recharge it
// followed, empty for none. Throws DbError.
void recordOpening(Database& dm, const Clock& clock, const QString& operatorName, const QString& serial);

// The tool-bar button "开钱箱": opens the drawer without a sale and records it.
// Tells the operator when no receipt printer with a drawer is set up.
void openWithoutSale(Database& dm, const Clock& clock, Prompter& prompter, ReceiptOutput& output,
                     const QString& operatorName);

} // namespace cash_drawer

} // namespace vd
