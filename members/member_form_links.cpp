#include "members/member_form_links.h"

#include "members/level_dialog.h"
#include "members/levels.h"
#include "members/member_picker.h"

#include <QWidget>

namespace vd {

MemberFormLinks standardMemberFormLinks(Database& dm, Prompter& prompter) {
    MemberFormLinks links;
    links.levelNames = [&dm] { return levelNames(dm); };
    links.editLevels = [&dm, &prompter](QWidget* parent) {
        LevelDialog dialog(dm, prompter, parent);
        dialog.myini();
        dialog.listall();
        dialog.exec();
    };
    links.pickMember = [&dm, &prompter](QWidget* parent) {
        // Centred on the main window: the window that opened a member dialog,
        // or the one that holds the tab of new members.
        const QWidget* main = parent->window();
        if (main->parentWidget())
            main = main->parentWidget()->window();
        return MemberPickerDialog::pickCard(dm, prompter, FindMember, parent, main);
    };
    return links;
}

} // namespace vd
