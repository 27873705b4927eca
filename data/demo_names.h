#pragma once

#include <QString>
#include <random>

namespace vd {

// A Chinese personal name made from a surname and one or two given-name
// characters, with its pinyin initials ("张伟" -> "ZW"), for demo data.
struct DemoName {
    QString name;
    QString py;
};

// The initials come from the tables beside the characters. When the program's
// pinyin helper is available, demo data could take `py` from it instead; the
// tables here keep the demo generator self-contained.
DemoName randomName(std::mt19937& random);

} // namespace vd
