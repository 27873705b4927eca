/*
 * Walks the text one UTF-16 unit at a time and refuses a NUL or any surrogate that is not a high
 * one followed directly by a low one.
 */
#include "util/input_text.h"

namespace vd {

bool isWellFormedText(const QString& text) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isNull())
            return false;
        if (!c.isSurrogate())
            continue;
        if (!c.isHighSurrogate() || i + 1 == size || !text.at(i + 1).isLowSurrogate())
            return false;
        // Skips the low half of a valid pair.
        ++i;
    }
    return true;
}

QString malformedTextMessage() {
    return QStringLiteral("输入的内容中含有无效字符（空字符或残缺的字符），请删除后重新输入");
}

} // namespace vd
