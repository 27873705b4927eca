#pragma once

#include "util/prompter.h"

#include <QString>
#include <cstdio>

namespace vd::bench {

// Answers every file dialog with one path and prints anything shown that is
// not the export's own "导出完毕" notice, so a failed export does not pass
// for a fast one.
class BenchPrompter final : public Prompter {
public:
    QString savePath;
    QString lastText;

    void message(const QString&, const QString& text, Icon) override {
        lastText = text;
        if (!text.startsWith(QStringLiteral("导出完毕")))
            std::fprintf(stderr, "shown: %s\n", qPrintable(text));
    }
    bool confirm(const QString&, const QString&) override { return false; }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return savePath; }
    QString folder(const QString&, const QString&) override { return {}; }
};

} // namespace vd::bench
