#pragma once

#include <QWidget>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace vd {

// An outlook-style side bar: headers stacked top to bottom, each opening a
// column of buttons; opening one header closes the others.
class SideBar : public QWidget {
    Q_OBJECT
public:
    explicit SideBar(const QString& name, QWidget* parent = nullptr);

    int addHeader(const QString& caption);
    QPushButton* addButton(int header, const QString& caption, const QString& name);
    QPushButton* button(int header, int index) const;
    void open(int header);
    int openHeader() const { return open_; }

private:
    struct Header {
        QPushButton* title;
        QWidget* body;
        QVBoxLayout* buttons;
        std::vector<QPushButton*> items;
    };
    QVBoxLayout* layout_;
    std::vector<Header> headers_;
    int open_ = -1;
};

} // namespace vd
