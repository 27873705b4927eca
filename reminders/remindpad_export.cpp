#include <QApplication>
#include <QMessageBox>

// The one export of the reminder library: shows the reminder editor modally and
// returns when it closes.
extern "C" __attribute__((visibility("default"))) void msgshow() {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("系统提醒"));
    box.setText(QStringLiteral("提醒编辑器正在建设中。"));
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
}
