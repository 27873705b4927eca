#pragma once

#include "app/app_services.h"
#include "app/screen_catalog.h"
#include "data/data_module.h"
#include "members/member_fixture.h"
#include "support/program_folder_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/screen_registry.h"
#include "util/clock.h"

#include <memory>

namespace vd::test {

// A temporary program folder with a new database, every screen registered, a
// scripted prompter and dialogs, and a clock standing at a known moment; the
// shipped pages are the build's.
class ShellTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        setInstallation({QStringLiteral(VIPDESK_SHIPPED_FILES), {}, true});
        dm = std::make_unique<Database>(DbConfig::sqlite(path(QStringLiteral("syslib"))));
        registerScreens(screens);
        services = AppServices{dm.get(), &prompter, &clock, &screens, &dialogs};
    }
    void TearDown() override {
        dm.reset();
        setInstallation({});
        ProgramFolderTest::TearDown();
    }

    std::unique_ptr<Database> dm;
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2016, 7, 20), QTime(9, 5, 3))};
    ScreenRegistry screens;
    AppServices services;
};

// The shell on both backends, for what it does with the shop's data: the
// test's database, every screen registered, a scripted prompter and dialogs,
// the same clock.
class ShellOnBothTest : public MemberDbTest {
protected:
    void SetUp() override {
        MemberDbTest::SetUp();
        if (!dm)
            return;
        setInstallation({QStringLiteral(VIPDESK_SHIPPED_FILES), {}, true});
        registerScreens(screens);
        services = AppServices{dm.get(), &prompter, &clock, &screens, &dialogs};
    }
    void TearDown() override {
        setInstallation({});
        MemberDbTest::TearDown();
    }

    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2016, 7, 20), QTime(9, 5, 3))};
    ScreenRegistry screens;
    AppServices services;
};

} // namespace vd::test
