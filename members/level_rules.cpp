/*
 * LevelEditor holds the levels from readLevels() and a mode, New or Change. selectForChange()
 * records the chosen row's name, position and id; save() then uses the id to skip that level in
 * the duplicate check, and rename() uses the name to find the stored record. save() refuses an
 * empty name, then bad numbers, then a duplicate, before it inserts in New mode or renames in
 * Change mode. Each step returns a LevelOutcome whose flags tell the dialog what to do next.
 */
#include "members/level_rules.h"

#include "data/data_module.h"
#include "util/values.h"

#include <cmath>

namespace vd {

namespace {

// Builds a refusal that carries only the message and, for an empty name, the flag that moves focus
// to it.
LevelOutcome refused(const QString& text, bool focusName = false) {
    LevelOutcome outcome;
    outcome.message = text;
    outcome.focusName = focusName;
    return outcome;
}

// The numbers a level may hold. Refusals other than an empty name and a
// duplicate; empty when the numbers are sound.
QString numberRefusal(const LevelInput& input) {
    // The negated comparisons also refuse NaN, since every comparison with NaN is false. Example:
    // 1.5 fails here and 0.005 fails the next check.
    if (!(input.n3 <= 1))
        return QStringLiteral("折扣比率不能>1,1表示不打折");
    if (!(input.n3 >= 0.01))
        return QStringLiteral("折扣比率不能小于0.01");
    // The sale divides the amount paid by this ratio.
    if (!(input.n2 > 0) || !std::isfinite(input.n2))
        return QStringLiteral("积分兑换比例必须大于0");
    return {};
}

} // namespace

LevelEditor::LevelEditor(Database& dm) : dm_(dm) {}

void LevelEditor::reloadLevels() {
    levels_ = readLevels(dm_);
}

LevelInput LevelEditor::startNewLevel() {
    mode_ = New;
    return LevelInput{};
}

bool LevelEditor::isListed(int row) const {
    // A row counts only if it exists and has a non-blank name. The blank row the dialog shows for
    // an empty table is row 0 of an empty list, so it is refused.
    return row >= 0 && row < int(levels_.size()) && !trimmed(levels_[std::size_t(row)].jibie).isEmpty();
}

LevelOutcome LevelEditor::selectForChange(int row, LevelInput& into) {
    if (!isListed(row))
        return refused(QStringLiteral("选定行数据为空，无法修改"));
    const Level& level = levels_[std::size_t(row)];
    mode_ = Change;
    // The name is trimmed, and that trimmed name is what rename() later searches for.
    into = {trimmed(level.jibie), level.n1, level.n2, level.n3};
    nameBeforeChange_ = into.name;
    selectedRow_ = row;
    selectedId_ = level.id;
    LevelOutcome outcome;
    outcome.passed = true;
    return outcome;
}

bool LevelEditor::isDuplicate(const QString& name) const {
    // The level being changed is skipped by its key, so that deleting another
    // row meanwhile does not make it compare with itself.
    for (const Level& level : levels_) {
        if (mode_ == Change && level.id == selectedId_)
            continue;
        // Names compare after trimming but with letter case, so "Gold" and "gold" both pass.
        if (trimmed(level.jibie) == name)
            return true;
    }
    return false;
}

LevelOutcome LevelEditor::save(const LevelInput& input) {
    const QString name = trimmed(input.name);
    if (name.isEmpty())
        return refused(QStringLiteral("会员等级不能为空"), true);
    if (const QString refusal = numberRefusal(input); !refusal.isEmpty())
        return refused(refusal);
    if (isDuplicate(name))
        return refused(QStringLiteral("该会员等级已存在，请换名"));

    if (mode_ == Change)
        return rename(name, input);

    dm_.exec(QStringLiteral("INSERT INTO memdenji (jibie, n1, n2, n3) VALUES (?, ?, ?, ?)"),
             {name, input.n1, input.n2, input.n3});
    // The reload makes the new level appear in the list, and startNewLevel() leaves the editor in
    // New mode.
    reloadLevels();
    startNewLevel();
    LevelOutcome outcome;
    outcome.passed = true;
    outcome.resetEditor = true;
    return outcome;
}

LevelOutcome LevelEditor::rename(const QString& name, const LevelInput& input) {
    LevelOutcome outcome;
    outcome.passed = true;
    {
        // The level row and the members holding its old name are renamed together; only the case
        // where the record is found commits.
        Transaction transaction(dm_);
        const QVariant id =
            dm_.scalar(QStringLiteral("SELECT id FROM memdenji WHERE jibie = ? ORDER BY id LIMIT 1"),
                       {nameBeforeChange_});
        if (id.isNull()) {
            outcome.message = QStringLiteral("无法修改，数据库中找不到原记录");
        } else {
            dm_.exec(QStringLiteral("UPDATE memdenji SET jibie = ?, n1 = ?, n2 = ?, n3 = ? WHERE id = ?"),
                     {name, input.n1, input.n2, input.n3, id});
            dm_.exec(QStringLiteral("UPDATE member SET memdeji = ? WHERE memdeji = ?"),
                     {name, nameBeforeChange_});
            transaction.commit();
            outcome.message = QStringLiteral("修改完毕");
        }
    }
    // The list is reloaded either way, and the editor stays in Change mode.
    reloadLevels();
    return outcome;
}

QString LevelEditor::deleteRefusal(int row) const {
    return isListed(row) ? QString() : QStringLiteral("选定行数据为空，无法删除");
}

void LevelEditor::remove(int row) {
    if (!isListed(row))
        return;
    // Deletes by the stored name as listed, not by id.
    dm_.exec(QStringLiteral("DELETE FROM memdenji WHERE jibie = ?"), {levels_[std::size_t(row)].jibie});
    reloadLevels();
}

QString LevelEditor::deleteQuestion() {
    return QStringLiteral("确定要删除选中行的数据信息吗?");
}

} // namespace vd
