#pragma once

class QApplication;

namespace vd {

// The program's look: Chinese for Qt's own dialogs, a CJK font, and the purple
// "Amethyst Kamri" style sheet of the installation when it is there.
void applyLook(QApplication& app);

// Only the style, the font and the style sheet: what decides the screens' sizes.
void applyStyle(QApplication& app);

} // namespace vd
