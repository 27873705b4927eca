#include "test_listing.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

// Lists the tests of every test program named on the command line and fails
// when a name would not read the same in every build (see listingProblems).
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList programs = QCoreApplication::arguments();
    programs.removeFirst();
    int problems = 0;
    for (const QString& program : programs) {
        const QString name = QFileInfo(program).fileName();
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program, {QStringLiteral("--gtest_list_tests")});
        if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            err << name << ": could not list its tests: " << process.errorString() << '\n'
                << process.readAllStandardError() << '\n';
            ++problems;
            continue;
        }
        for (const QString& problem : vd::test::listingProblems(process.readAllStandardOutput())) {
            err << name << ": " << problem << '\n';
            ++problems;
        }
    }
    err.flush();
    return problems == 0 ? 0 : 1;
}
