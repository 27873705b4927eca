#include "sales/escpos_port.h"

#include "golden.h"
#include "loopback_printer.h"
#include "sales/escpos_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vd::test {
namespace {

using Way = settings::ReceiptPrinter::Way;

const QByteArray& saleStream() {
    static const QByteArray stream = golden(QStringLiteral("escpos/sale-58.bin"));
    return stream;
}

// The receipt reaches the printer byte for byte, over the network after the
// paper query, and in a device file exactly as the golden stream.
TEST(EscPosPortTest, SendsTheGoldenStreamToANetworkPrinter) {
    ASSERT_FALSE(saleStream().isEmpty());
    LoopbackPrinter printer(0x12);
    EXPECT_EQ(EscPosPort(Way::Network, printer.address()).send(saleStream()), QString());
    EXPECT_EQ(printer.received(), escpos::kPaperStatusQuery + saleStream());
}

TEST(EscPosPortTest, WritesTheGoldenStreamToTheDeviceFile) {
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("lp0"));
    QFile file(device);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(EscPosPort(Way::Device, device).send(saleStream()), QString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saleStream());
}

// A printer that cannot take the receipt is named with what happened, within
// the time-out, and gets nothing that would print half a receipt.
TEST(EscPosPortTest, FailuresSayWhatHappenedWithinTheTimeOut) {
    // A port nobody listens on: bound, then closed.
    QString closedPort;
    {
        LoopbackPrinter gone(LoopbackPrinter::kSilent);
        closedPort = gone.address();
    }
    QTemporaryDir dir;
    struct Case {
        const char* name;
        Way way;
        QString address;
        int status; // of the loopback printer; 0: none
        const char* message;
        qint64 atLeastMs, atMostMs;
    };
    const Case cases[] = {
        {"closed port", Way::Network, closedPort, 0, "拒绝连接", 0, 1000},
        {"silent printer", Way::Network, {}, LoopbackPrinter::kSilent, "在3秒内没有响应", 2900, 3600},
        {"paper out", Way::Network, {}, 0x72, "缺纸", 0, 1000},
        {"unplugged", Way::Device, dir.filePath(QStringLiteral("lp9")), 0, "找不到小票打印机", 0, 1000},
        {"bad address", Way::Network, QStringLiteral("127.0.0.1:printer"), 0, "地址:端口", 0, 1000},
        {"no address", Way::Device, QStringLiteral(" "), 0, "尚未设置", 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LoopbackPrinter> printer;
        QString address = c.address;
        if (address.isEmpty()) {
            printer = std::make_unique<LoopbackPrinter>(c.status);
            address = printer->address();
        }
        QElapsedTimer clock;
        clock.start();
        const QString message = EscPosPort(c.way, address).send(saleStream());
        const qint64 took = clock.elapsed();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        EXPECT_GE(took, c.atLeastMs);
        EXPECT_LE(took, c.atMostMs);
        if (printer) {
            EXPECT_EQ(printer->received(), escpos::kPaperStatusQuery) << "the receipt was sent";
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("lp9")))) << "the device file was created";
}

} // namespace
} // namespace vd::test
