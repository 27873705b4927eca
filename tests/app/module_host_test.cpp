#include "app/module_host.h"

#include "support/scripted_prompter.h"

#include <QTabWidget>
#include <gtest/gtest.h>

namespace vd::test {
namespace {

// The member page's tabs: the welcome tab, then A, B and C.
struct Tabs {
    Tabs() {
        tabs.addTab(new QWidget, QStringLiteral("欢迎页"));
        for (const char* name : {"A", "B", "C"})
            host.CreateTabSheet([](QWidget* parent) { return new QWidget(parent); },
                                QString::fromLatin1(name), QString::fromLatin1(name));
    }
    void select(const QString& name) { tabs.setCurrentIndex(indexOf(name)); }
    int indexOf(const QString& name) const {
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.widget(i)->objectName() == QStringLiteral("MyTabSheet_") + name)
                return i;
        return -1;
    }
    QString current() const { return tabs.currentWidget()->objectName().mid(11); }

    QTabWidget tabs;
    ScriptedPrompter prompter;
    ModuleHost host{&tabs, prompter};
};

TEST(TabClosing, TheCurrentTabStaysCurrentUnlessItIsTheOneClosed) {
    struct Case {
        const char* current;
        const char* closed;
        const char* after;
    };
    const Case cases[] = {
        {"A", "B", "A"}, // a tab after the current one
        {"C", "A", "C"}, // a tab before the current one
        {"B", "B", "C"}, // the current tab: the next one
        {"C", "C", "B"}, // the current and last tab: the new last one
    };
    for (const Case& c : cases) {
        Tabs t;
        t.select(QString::fromLatin1(c.current));
        t.prompter.yes();
        t.host.pcsubClose(t.indexOf(QString::fromLatin1(c.closed)));
        EXPECT_EQ(t.tabs.count(), 3);
        EXPECT_EQ(t.indexOf(QString::fromLatin1(c.closed)), -1);
        EXPECT_EQ(t.current(), QString::fromLatin1(c.after)) << c.current << " closing " << c.closed;
    }
}

} // namespace
} // namespace vd::test
