#pragma once

#include "ui/screen_registry.h"

#include <QString>
#include <span>

namespace vd {

// One command of a menu page, selected by the id of the clicked anchor. The
// right it needs and whether it opens modally come from the screen's
// declaration.
struct MenuCommand {
    const char* id;      // "button1" .. "button11"
    const char* caption; // tab caption (or window title)
    const char* ident;   // tab identifier: the tab is "MyTabSheet_" + ident
    ScreenId screen;
    int pageIndex = 0;
    bool closeOtherTabs = false; // close every tab but the first before opening
};

// The command of the member page (lwb) or the consumption page (nb) for an
// anchor id, compared trimmed and case-insensitively; nullptr when none.
const MenuCommand* memberCommand(const QString& id);
const MenuCommand* consumptionCommand(const QString& id);
// Every command of each page.
std::span<const MenuCommand> memberCommands();
std::span<const MenuCommand> consumptionCommands();

} // namespace vd
