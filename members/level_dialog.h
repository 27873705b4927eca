#pragma once

#include "members/level_rules.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vd {

class Prompter;
class Database;

// The member level dialog "会员等级设置": a grid of the levels and an editor that
// adds a level or changes the selected one. The opener calls myini() and
// listall() before exec(). The rules live in LevelEditor.
class LevelDialog : public QDialog {
    Q_OBJECT
public:
    LevelDialog(Database& dm, Prompter& prompter, QWidget* parent = nullptr);

    // New mode with an empty name and the default numbers.
    void myini();
    // Reloads the grid from the level table.
    void listall();

    const LevelEditor& editor() const { return editor_; }

private:
    void tb1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton1Click();
    void sb1Click();

    // Runs the save; true when its checks passed.
    bool save();
    LevelInput input() const;
    void showInput(const LevelInput& input);
    void fillGrid();

    Prompter& prompter_;
    LevelEditor editor_;

    QLineEdit* Edit1 = nullptr;
    QDoubleSpinBox* re1 = nullptr;
    QDoubleSpinBox* re2 = nullptr;
    QDoubleSpinBox* re3 = nullptr;
    QPushButton* sb1 = nullptr;
    QTableWidget* ag1 = nullptr;
};

} // namespace vd
