#pragma once

#include <QString>
#include <random>

namespace vd {

// A Chinese personal name made from a surname and one or two given-name
// characters, with its pinyin initials ("张伟" -> "zw"), for demo data.
struct DemoName {
    QString name;
    QString py;
};

// The initials are those the member form stores (pinyinInitials).
DemoName randomName(std::mt19937& random);

} // namespace vd
