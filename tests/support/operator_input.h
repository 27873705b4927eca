#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Input as an operator gives it: a shown, active window, mouse clicks that move
// the focus the way they do at the counter, and keys typed into the widget
// that has it.
namespace vd::test {

// Shows a window and makes it the active one, so that clicks and the Tab key
// move the focus (and boxes that lose it take their text).
inline void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Types `text` into a widget key by key. Characters beyond ASCII come as the
// key events a keyboard layout gives for them: no key code, the character as
// the text.
inline void typeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Clicks into a box, selects all of its text with Ctrl+A and types `text`
// over it. The box keeps the focus.
inline void typeOver(QWidget* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    typeKeys(box, text);
}

// Clicks a button (or any widget) in its middle with the left mouse button.
inline void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
}

} // namespace vd::test
