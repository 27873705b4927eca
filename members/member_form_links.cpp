#include "members/member_form_links.h"

#include "data/data_module.h"

namespace vd {

MemberFormLinks standardMemberFormLinks(Tdm& dm, Prompter&) {
    MemberFormLinks links;
    links.levelNames = [&dm] {
        QStringList names;
        for (const Row& row : dm.select(QStringLiteral("SELECT jibie FROM memdenji ORDER BY id")))
            names << row.text(QStringLiteral("jibie"));
        return names;
    };
    links.editLevels = [](QWidget*) {};
    links.pickMember = [](QWidget*) { return std::optional<QString>(); };
    return links;
}

} // namespace vd
