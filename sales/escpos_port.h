#pragma once

#include "data/settings.h"

#include <QByteArray>
#include <QString>

namespace vd {

// The way to a thermal receipt printer: a device file (/dev/usb/lp0), a
// network address (host:9100, the port 9100 when none is given) or a printer
// queue of the system, fed raw through `lp`. Sending never runs longer than
// the time-out (3 s at the counter), and never touches the database: the
// receipt is built and stored before it is sent.
//
// Before the receipt, a network printer is asked for its paper sensor (every
// ESC/POS printer answers at once); one that does not answer in time gets
// nothing, so the receipt never prints twice when it is sent again. A device
// file is asked through the parallel-port status where the driver offers it.
class EscPosPort {
public:
    using Way = settings::ReceiptPrinter::Way;
    static constexpr int kTimeoutMs = 3000;

    EscPosPort(Way way, QString address, int timeoutMs = kTimeoutMs);

    // Sends the bytes. An empty text when the printer took them, otherwise
    // what happened, for the operator.
    [[nodiscard]] QString send(const QByteArray& bytes) const;

private:
    QString toDevice(const QByteArray& bytes) const;
    QString toNetwork(const QByteArray& bytes) const;
    QString toQueue(const QByteArray& bytes) const;

    Way way_;
    QString address_;
    int timeoutMs_;
};

} // namespace vd
