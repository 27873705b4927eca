#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace vd {

class Prompter;
class Database;

// What the member form takes from the level and picker screens. The standard
// set uses the real ones; tests put in their own.
struct MemberFormLinks {
    // The level names for the level list, in stored order.
    std::function<QStringList()> levelNames;
    // Opens the level settings dialog modally (the link "设置等级").
    std::function<void(QWidget* parent)> editLevels;
    // Opens the member picker in its member-search mode, centred on the main
    // window (the link "查找"); the picked card number, or nothing.
    std::function<std::optional<QString>(QWidget* parent)> pickMember;
};

MemberFormLinks standardMemberFormLinks(Database& dm, Prompter& prompter);

} // namespace vd
