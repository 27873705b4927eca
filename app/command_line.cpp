/*
 * Parses the program's command line with Qt's command-line parser. One Options object declares
 * every option. needsNoWindow parses the raw arguments before any application object exists.
 * process parses against the running application, where Qt handles help, version and errors
 * itself. Both paths turn the set flags into a single Task through read(), so they always agree on
 * which task a line names.
 */
#include "command_line.h"

#include "update_check.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>

namespace vd {
namespace {

// The options, declared once for the early look and for the real reading.
struct Options {
    Options() {
        parser.setApplicationDescription(QStringLiteral("Kelvora会员管理系统"));
        // The constructor body runs after every member is initialized, so all the options exist by
        // the time they are added here.
        parser.addOptions({home, demo, scale, verify, screenshots});
    }

    // The first set flag wins in this order: verify, scale, demo, screenshots; "--demo --verify"
    // gives Verify. The --screenshots folder is read whatever task wins, and it is empty when the
    // option was not given.
    CommandLine read() const {
        CommandLine line;
        if (parser.isSet(verify))
            line.task = CommandLine::Task::Verify;
        else if (parser.isSet(scale))
            line.task = CommandLine::Task::Scale;
        else if (parser.isSet(demo))
            line.task = CommandLine::Task::Demo;
        else if (parser.isSet(screenshots))
            line.task = CommandLine::Task::Screenshots;
        line.screenshots = parser.value(screenshots);
        return line;
    }

    QCommandLineParser parser;
    // help and version are created through the parser, so they rely on parser being declared, and
    // therefore initialized, before them.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    QCommandLineOption home{QStringLiteral("home"),
                            QStringLiteral("The program folder with the shop's data (default: VIPDESK_HOME, "
                                           "else beside a portable copy or ~/.local/share/vipdesk)."),
                            QStringLiteral("DIR")};
    QCommandLineOption demo{QStringLiteral("demo"),
                            QStringLiteral("Create the databases when missing, fill a demo shop and exit.")};
    QCommandLineOption scale{QStringLiteral("scale"),
                             QStringLiteral("The same with a large shop for the benchmarks.")};
    QCommandLineOption verify{QStringLiteral("verify"),
                              QStringLiteral("Run the data check, print each problem and exit "
                                             "(exit code 3 when it found any).")};
    QCommandLineOption screenshots{
        QStringLiteral("screenshots"),
        QStringLiteral(
            "Render the sign-in window, every page and every screen to PNG files in DIR and exit."),
        QStringLiteral("DIR")};
};

} // namespace

bool CommandLine::needsNoWindow(const QStringList& arguments) {
    Options options;
    // parse() fails on an unknown option or a missing value, without printing or exiting.
    if (!options.parser.parse(arguments)) {
        // Qt's own options have a single dash; without one, the line is refused
        // with no display opened.
        const auto singleDash = [](const QString& argument) {
            return argument.size() > 1 && argument.startsWith(u'-') &&
                   !argument.startsWith(QStringLiteral("--"));
        };
        // Skips the program name, so the list must hold at least it. With "prog --bogus" no
        // argument has a single dash, so the answer is true and the line is refused with no
        // display. With "prog -platform offscreen --demo" the answer is false.
        return std::none_of(arguments.begin() + 1, arguments.end(), singleDash);
    }
    // "help-all" is checked by name because no option object is kept for it.
    return options.parser.isSet(options.help) || options.parser.isSet(QStringLiteral("help-all")) ||
           options.parser.isSet(options.version) || options.read().runsWithoutWindow();
}

CommandLine CommandLine::process(const QCoreApplication& app) {
    // The version is set before process() so that --version prints it.
    QCoreApplication::setApplicationVersion(remote::programVersion().toString());
    Options options;
    // For help, version or a bad line, process() ends the program and does not return here.
    options.parser.process(app);
    return options.read();
}

} // namespace vd
