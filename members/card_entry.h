#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QAction;
class QLineEdit;
class QPushButton;

namespace vd {

// The card entry of every transaction and history screen: the label
// "请输入或选择会员卡号：", the card box `re1` with a button inside its right
// edge that asks for the picker, and the button `sb1` "查找". Enter in the box
// does what "查找" does. A card scanner types the card and Enter faster than
// any hand (some send Enter twice): a second Enter within half a second of the
// first, the text unchanged in between, looks nothing up again.
class CardEntry : public QWidget {
    Q_OBJECT
public:
    explicit CardEntry(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Empties the box.
    void clear();
    // Puts the focus in the box.
    void focusEntry();

    QLineEdit* lineEdit() const { return cardEdit_; }
    QAction* pickAction() const { return pickAction_; }

signals:
    // "查找" was clicked or Enter pressed in the box.
    void lookupRequested();
    // The button inside the box was clicked.
    void pickRequested();

private:
    void enterPressed();

    QString entered_;         // the text of the last Enter
    QElapsedTimer enteredAt_; // and when it came
    QLineEdit* cardEdit_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QAction* pickAction_ = nullptr;
};

} // namespace vd
