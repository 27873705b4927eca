#pragma once

#include <QDialog>

namespace vd {

// 关于本软件: the product title over a banner, the credit line and the vendor links.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
};

} // namespace vd
