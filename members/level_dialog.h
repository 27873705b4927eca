#pragma once

#include "members/level_rules.h"
#include "ui/session.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vd {

class Prompter;
class Database;

// The member level dialog "会员等级设置": a grid of the levels and an editor that
// adds a level or changes the selected one. The opener calls startNewLevel() and
// reloadLevels() before running it, once the user's session allows kRight (the
// dialog changes every level's discount and points ratio). The rules live in
// LevelEditor.
class LevelDialog : public QDialog {
    Q_OBJECT
public:
    // The right a user needs to open the dialog, from wherever it is opened.
    static constexpr Right kRight = kRightLevels;

    LevelDialog(Database& dm, Prompter& prompter, QWidget* parent = nullptr);

    // New mode with an empty name and the default numbers.
    void startNewLevel();
    // Reloads the grid from the level table.
    void reloadLevels();

    const LevelEditor& editor() const { return editor_; }

private:
    void saveLevel();           // ToolButton2 "保存当前信息"
    void changeSelectedLevel(); // ToolButton3 "修改选定行信息": into the editor
    void deleteSelectedLevel(); // ToolButton1 "删除选定行信息"
    void saveChangedLevel();    // sb1 "确定修改并保存"

    // Runs the save; true when its checks passed.
    bool save();
    LevelInput input() const;
    void showInput(const LevelInput& input);
    void fillGrid();

    Prompter& prompter_;
    LevelEditor editor_;

    QLineEdit* nameEdit_ = nullptr;
    QDoubleSpinBox* pointsEdit_ = nullptr;
    QDoubleSpinBox* ratioEdit_ = nullptr;
    QDoubleSpinBox* discountEdit_ = nullptr;
    QPushButton* saveChangeButton_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

} // namespace vd
