#pragma once

#include "members/levels.h"

#include <QString>
#include <vector>

namespace vd {

class Database;

// What the level editor holds: the typed name and the three numbers.
struct LevelInput {
    QString name;
    double n1 = 0;
    double n2 = 10;
    double n3 = 1;
};

// The outcome of an editor action, for the dialog to show.
struct LevelOutcome {
    bool passed = false;      // the checks passed and the action went ahead
    QString message;          // text to show in a message box, or empty
    bool focusName = false;   // put the focus back in the name field
    bool resetEditor = false; // a new level was added: the editor starts afresh
};

// The rules of the level dialog without its widgets: the list as shown, the
// editor's two modes, the checks, and the writes.
//
// New mode (mode 1) adds a level. Change mode (mode 2) starts when a listed
// level is selected and remembers its name as it was (`nameBeforeChange`) and its position
// (`selectedRow`); saving renames the level and moves its members with it, in one
// transaction. The mode lasts until startNewLevel(): a second save after a rename looks
// for the old name again and reports that it is gone.
//
// Database failures are thrown as DbError; nothing is half written.
class LevelEditor {
public:
    enum Mode { New = 1, Change = 2 };

    explicit LevelEditor(Database& dm);

    int mode() const { return mode_; }
    const QString& nameBeforeChange() const { return nameBeforeChange_; }
    int selectedRow() const { return selectedRow_; }
    const std::vector<Level>& levels() const { return levels_; }

    // Reads every level, in stored order.
    void reloadLevels();
    // Enters new mode; the editor's starting values.
    LevelInput startNewLevel();
    // Takes the listed level at `row` for changing and writes it into `into`. A
    // row outside the list is the grid's blank row and is refused.
    LevelOutcome selectForChange(int row, LevelInput& into);
    // Checks and saves the editor; refreshes the list when something was written.
    LevelOutcome save(const LevelInput& input);
    // The refusal for deleting the listed level at `row`, or empty when it may be
    // deleted (after the operator confirmed deleteQuestion()).
    QString deleteRefusal(int row) const;
    // Deletes the level at `row` and refreshes the list. Its members keep their
    // level text.
    void remove(int row);

    static QString deleteQuestion();

private:
    bool isListed(int row) const;
    bool isDuplicate(const QString& name) const;
    LevelOutcome rename(const QString& name, const LevelInput& input);

    Database& dm_;
    std::vector<Level> levels_;
    int mode_ = New;
    QString nameBeforeChange_;
    int selectedRow_ = -1;
    qint64 selectedId_ = 0;
};

} // namespace vd
