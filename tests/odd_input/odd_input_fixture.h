#pragma once

#include "app/screen_catalog.h"
#include "member_fixture.h"
#include "support/case_names.h"
#include "support/odd_inputs.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/screen_registry.h"
#include "ui/session.h"
#include "util/clock.h"
#include "util/input_text.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <tuple>

namespace vd::test {

using OddInputCase = std::tuple<Backend, OddInput>;

inline std::string oddInputCaseName(const ::testing::TestParamInfo<OddInputCase>& info) {
    return std::string(backendName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

#define VD_WITH_EVERY_ODD_INPUT(Suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Inputs, Suite,                                                                                       \
        ::testing::Combine(::testing::Values(vd::Backend::Sqlite, vd::Backend::Postgres),                    \
                           ::testing::ValuesIn(vd::test::oddInputs())),                                      \
        vd::test::oddInputCaseName)

// Every row of every table of both databases, by table, each row's values as
// one text; the rows of a table sorted, so that equal snapshots mean equal data.
using Snapshot = std::map<QString, QStringList>;

// The rows of one table that differ between two snapshots.
struct TableChange {
    QStringList removed;
    QStringList added;
};

// A small shop whose member names, telephone numbers, initials, products and
// gifts hold the odd characters literally, beside near misses that a LIKE
// wildcard or a lost quote would also find ("100元" beside "100%", "axb"
// beside "a_b"); the screens opened from the shell's own screen catalogue with
// an administrator signed in. Each test types its odd input into one place and
// checks that the operator saw no database failure and that nothing was
// written but what the action itself saves.
class OddInputTest : public MemberDbFixture, public ::testing::WithParamInterface<OddInputCase> {
protected:
    void SetUp() override {
        openBoth(std::get<0>(GetParam()));
        if (IsSkipped() || HasFatalFailure())
            return;
        seedShop();
        registerScreens(registry);
        before = snapshot();
        failures().clear();
        previousHandler() = qInstallMessageHandler(&recordFailedAction);
    }
    void TearDown() override {
        qInstallMessageHandler(previousHandler());
        MemberDbFixture::TearDown();
    }

    const OddInput& odd() const { return std::get<1>(GetParam()); }
    const QString& input() const { return odd().text; }
    // The odd text as a one-line field holds it after a paste: cut at the field's
    // longest text.
    static QString typed(QLineEdit& field, const QString& text) {
        field.setText(text);
        return field.text();
    }
    // Holds a NUL or UTF-16 that is not well formed: no text column can keep it.
    bool unstorable() const { return !isWellFormedText(input()); }

    std::unique_ptr<QWidget> open(ScreenId id) {
        ScreenContext context{dm.get(), &prompter, &clock, &session, &dialogs};
        return std::unique_ptr<QWidget>(registry.make(id, QStringLiteral("odd"), nullptr, context));
    }

    template <typename T> static T* child(const QObject& parent, const char* name) {
        T* found = parent.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void click(const QObject& parent, const char* name) {
        if (auto* button = child<QAbstractButton>(parent, name))
            button->click();
    }
    // The texts of column `column` of a grid, every row fetched.
    static QStringList column(const QAbstractItemModel& model, int column) {
        auto& m = const_cast<QAbstractItemModel&>(model);
        while (m.canFetchMore({}))
            m.fetchMore({});
        QStringList texts;
        for (int r = 0; r < m.rowCount(); ++r)
            texts << m.index(r, column).data().toString();
        return texts;
    }
    static QStringList column(const QWidget& parent, const char* grid, int c) {
        if (auto* table = parent.findChild<QTableWidget*>(QLatin1String(grid)))
            return column(*table->model(), c);
        auto* view = child<QTableView>(parent, grid);
        return view ? column(*view->model(), c) : QStringList();
    }

    Snapshot snapshot() {
        Snapshot tables;
        for (const Db db : {Db::Main, Db::Pic}) {
            for (const QString& table : dm->tables(db)) {
                QStringList rows;
                for (const Row& row :
                     dm->select(QStringLiteral("SELECT * FROM %1").arg(dm->quote(table)), {}, db)) {
                    QStringList values;
                    for (int i = 0; i < row.size(); ++i) {
                        const QVariant value = row.value(i);
                        values << (value.typeId() == QMetaType::QByteArray
                                       ? QString::fromLatin1(value.toByteArray().toHex())
                                       : value.toString());
                    }
                    rows << values.join(QChar(0x1F));
                }
                rows.sort();
                tables[table] = rows;
            }
        }
        return tables;
    }
    // What changed since the fixture was set up, by table.
    std::map<QString, TableChange> changes() {
        const Snapshot after = snapshot();
        std::map<QString, TableChange> changed;
        for (const auto& [table, rows] : after) {
            const QStringList old = before.count(table) ? before.at(table) : QStringList();
            TableChange change;
            for (const QString& row : old)
                if (!rows.contains(row))
                    change.removed << row;
            for (const QString& row : rows)
                if (!old.contains(row))
                    change.added << row;
            if (!change.removed.isEmpty() || !change.added.isEmpty())
                changed[table] = change;
        }
        for (const auto& [table, rows] : before)
            if (!after.count(table))
                changed[table].removed = rows;
        return changed;
    }
    void expectNothingWritten() {
        for (const auto& [table, change] : changes())
            ADD_FAILURE() << "table " << table.toStdString() << " changed: " << change.removed.size()
                          << " rows gone, " << change.added.size() << " rows new";
    }
    // Rows were only added, and only to `tables`, or changed in `changing`; how
    // many new rows each table got.
    std::map<QString, int> expectOnlyAdded(const QStringList& tables, const QStringList& changing = {}) {
        std::map<QString, int> added;
        for (const auto& [table, change] : changes()) {
            if (changing.contains(table))
                continue;
            EXPECT_TRUE(change.removed.isEmpty()) << "rows of " << table.toStdString() << " changed or went";
            EXPECT_TRUE(tables.contains(table)) << "table " << table.toStdString() << " was written";
            added[table] = int(change.added.size());
        }
        return added;
    }

    // No action failed with an exception, and no text the operator saw carries
    // a driver's or a statement's words (the odd input itself taken out first,
    // since a refusal may quote it).
    // The one failure allowed is the refusal of a text no database keeps
    // (isWellFormedText), with its own message.
    void expectNoRawError() {
        const qsizetype refusals = prompter.texts().count(malformedTextMessage());
        EXPECT_EQ(failures().size(), unstorable() ? refusals : 0)
            << "an action failed: " << failures().join(u'\n').left(400).toStdString();
        failures().clear();
        static const QRegularExpression raw(
            QStringLiteral(
                "时出错|未知错误|\\b(select|insert|update|delete|drop|from|where|syntax|error|invalid|"
                "token|sql|qsqlite|qpsql|driver|statement|encoding|utf8|byte|sequence|unrecognized|"
                "column|table|near)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        for (const ScriptedPrompter::Shown& shown : prompter.shown()) {
            QString text = shown.caption + u' ' + shown.text;
            text.remove(input());
            text.remove(input().trimmed());
            EXPECT_FALSE(text.contains(raw)) << text.left(400).toStdString();
        }
    }

    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15))};
    Session session{QStringLiteral("boss"), true, Rights::all()};
    ScreenRegistry registry;
    Snapshot before;

    // The seeded members: card, name, telephone, pinyin initials.
    struct SeedMember {
        QString card, name, tel, initials;
    };
    static const std::vector<SeedMember>& seedMembers();

private:
    void seedShop();
    static QStringList& failures() {
        static QStringList texts;
        return texts;
    }
    static QtMessageHandler& previousHandler() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void recordFailedAction(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtDebugMsg && context.category && QLatin1String(context.category) == "vipdesk.action")
            failures() << text;
        else if (previousHandler())
            previousHandler()(type, context, text);
    }
};

} // namespace vd::test
