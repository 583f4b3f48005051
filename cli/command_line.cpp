// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include "cli/fd_output.h"
#include "cli/moment_batch.h"
#include "platform/picker_range.h"

#include <QCoreApplication>

#include <unistd.h>

namespace lunivar::cli {

namespace {

// Turns the argument list into one Request and carries out those that need no window. The
// constructor declares the options, read() parses and checks them, and the other lookups use what
// that parse left behind, so read() has to come first. AnswerWithoutWindow then prints a Reply for
// help, version and mistakes, or runs the moment report for --print, on one moment or on many from
// standard input. Both ways end in FinishOutput, which turns a failed write into the exit status.
const QString kDescription =
    QStringLiteral("Julian Date, day of the year and Moon phase for any moment.");

struct ToolkitOption {
    const char* name;
    const char* valueName; // nullptr: a switch
    const char* description;
};

// The options that Qt's application objects (core, GUI, widgets, and the X11 plug-in) take
// out of argv. They are parsed here only so that they count as known; Qt acts on them.
// Qt accepts each with one dash or two; "-style=x" and "-stylesheet=x" also in one word.
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", "name", "Window system plug-in: xcb, wayland, offscreen, ..."},
    {"platformpluginpath", "path", "Another folder to look for window system plug-ins in."},
    {"platformtheme", "name", "Platform theme plug-in."},
    {"plugin", "name", "Loads another input plug-in."},
    {"qwindowgeometry", "geometry", "Size and place of the first window (WxH+X+Y)."},
    {"qwindowtitle", "title", "Title of the first window."},
    {"qwindowicon", "icon", "Icon of the windows: a file or an icon theme name."},
    {"reverse", nullptr, "Lays the windows out from right to left."},
    {"session", "id", "Restores a session; the session manager passes it."},
    {"testability", nullptr, "Loads Qt's testability driver."},
    {"style", "style", "Widget style: Fusion, Windows, ..."},
    {"stylesheet", "file", "Applies a style sheet."},
    {"widgetcount", nullptr, "Tells at exit how many widgets are left."},
    {"display", "display", "On X11: the display to connect to."},
    {"geometry", "geometry", "On X11: as -qwindowgeometry."},
    {"title", "title", "On X11: as -qwindowtitle."},
    {"icon", "icon", "On X11: as -qwindowicon."},
    {"name", "name", "On X11: the instance name of the windows' class."},
    {"visual", "id", "On X11: the visual of the windows."},
    {"nograb", nullptr, "On X11: never grabs the mouse or the keyboard."},
    {"dograb", nullptr, "On X11: grabs them even under a debugger."},
};

// Declares every option; the toolkit's are listed only in the help that asks for them.
void DeclareOptions(QCommandLineParser& parser, bool listToolkitOptions) {
    // Qt's own spelling: "-platform xcb" is one option with a value, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(kDescription);
    // Also declares --help-all, which read() asks for by name. Declaring does not act on it:
    // parse() only records what was given.
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("print"),
                      QStringLiteral("Prints what the window would show, without opening it: "
                                     "by default for now.")});
    // The value name is what makes this option take a value. read() and momentRequest() look it up
    // by the same string, so a new name has to be changed there too.
    parser.addOption({QStringLiteral("local"),
                      QStringLiteral("With --print: the local date and time, as typed into the "
                                     "local pickers right after start-up. \"-\" reads such "
                                     "moments from standard input, one a line, and answers "
                                     "each with one line."),
                      QStringLiteral("YYYY-MM-DD hh:mm[:ss[.zzz]]")});
    parser.addOption({QStringLiteral("utc"),
                      QStringLiteral("With --print: the UTC date and time, as typed into the UTC "
                                     "pickers right after start-up; \"-\" as with --local."),
                      QStringLiteral("YYYY-MM-DD hh:mm[:ss[.zzz]]")});
    parser.addOption({QStringLiteral("json"),
                      QStringLiteral("With --print: JSON instead of lines (one object a line "
                                     "from standard input, instead of tab-separated rows).")});
    for (const ToolkitOption& entry : kToolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(entry.name),
                                  QString::fromLatin1(entry.description));
        // Without a value name the parser would leave the xcb of "-platform xcb" as a positional
        // argument, which read() rejects.
        if (entry.valueName != nullptr)
            option.setValueName(QString::fromLatin1(entry.valueName));
        if (!listToolkitOptions)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        // The parser keeps its own copy, so the value name and the flags must be set before this
        // call. A hidden option is still parsed.
        parser.addOption(option);
    }
}

} // namespace

CommandLine::CommandLine() {
    DeclareOptions(parser_, false);
}

// The checks run from syntax to meaning, and the first failure wins. Mistakes come before version
// and help: --json --help without --print is rejected, not answered with the help.
Request CommandLine::read(const QStringList& arguments) {
    // replyTo() prefers this text to the parser's own, so one left from an earlier call would hide
    // the new mistake.
    problem_.clear();
    if (!arguments.isEmpty())
        invokedName_ = arguments.constFirst().section(QLatin1Char('/'), -1);
    // parse() and not process(), which would itself print and end the program on a mistake or on
    // --help.
    if (!parser_.parse(arguments))
        return Request::Reject;
    if (!parser_.positionalArguments().isEmpty())
        return Request::Reject;
    const bool print = parser_.isSet(QStringLiteral("print"));
    for (const char* option : {"local", "utc", "json"}) {
        if (!print && parser_.isSet(QString::fromLatin1(option))) {
            problem_ = QStringLiteral("--%1 goes with --print.").arg(QString::fromLatin1(option));
            return Request::Reject;
        }
    }
    // AnswerWithoutWindow looks at Local first, so a UTC moment given beside it would be dropped
    // without a word.
    if (parser_.isSet(QStringLiteral("local")) && parser_.isSet(QStringLiteral("utc"))) {
        problem_ = QStringLiteral("--local and --utc cannot be given together.");
        return Request::Reject;
    }
    // Qt's order: the version before the help.
    if (parser_.isSet(QStringLiteral("version")))
        return Request::ShowVersion;
    if (parser_.isSet(QStringLiteral("help")))
        return Request::ShowHelp;
    if (parser_.isSet(QStringLiteral("help-all")))
        return Request::ShowHelpAll;
    return print ? Request::Print : Request::OpenWindow;
}

// An option that was not given leaves its field unset, while one given with an empty value, as in
// --local=, is set to an empty string. The text is passed on unparsed.
MomentRequest CommandLine::momentRequest() const {
    MomentRequest request;
    if (parser_.isSet(QStringLiteral("local")))
        request.Local = parser_.value(QStringLiteral("local")).toStdString();
    if (parser_.isSet(QStringLiteral("utc")))
        request.UTC = parser_.value(QStringLiteral("utc")).toStdString();
    request.Json = parser_.isSet(QStringLiteral("json"));
    return request;
}

Reply CommandLine::replyTo(Request request) const {
    const QString program = QCoreApplication::applicationName();
    switch (request) {
    case Request::ShowHelp:
        return {parser_.helpText(), {}, 0};
    // The member parser was built with the toolkit's options hidden, so the longer help comes from
    // a second one, which needs no parse.
    case Request::ShowHelpAll: {
        QCommandLineParser all;
        DeclareOptions(all, true);
        return {all.helpText(), {}, 0};
    }
    case Request::ShowVersion:
        return {program + QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                    QLatin1Char('\n'),
                {},
                0};
    // The message is problem_, or else the parser's error. After read() gave Reject, both are
    // empty only for a positional argument, so constFirst() has one to take: moon yields
    // "Unexpected argument 'moon'."
    case Request::Reject: {
        QString problem = problem_.isEmpty() ? parser_.errorText() : problem_;
        if (problem.isEmpty())
            problem = QStringLiteral("Unexpected argument '%1'.")
                          .arg(parser_.positionalArguments().constFirst());
        return {{},
                program + QStringLiteral(": ") + problem + QStringLiteral("\n\n") +
                    parser_.helpText(),
                kUsageErrorStatus};
    }
    case Request::OpenWindow:
    case Request::Print:
        break;
    }
    return {{}, {}, 0};
}

QString CommandLine::toolkitOption(const char* name) const {
    const QString option = QString::fromLatin1(name);
    return parser_.isSet(option) ? parser_.value(option) : QString();
}

QStringList ArgumentsOf(int argc, const char* const* argv) {
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

namespace {

// Writes the reply to standard output and standard error; gives its exit status, or
// kIoErrorStatus when standard output cannot be written.
int Answer(const Reply& reply) {
    FdOutput out(STDOUT_FILENO);
    out.text() = reply.Out.toStdString();
    WriteToStandardError(reply.Err.toStdString());
    return FinishOutput(out, reply.Status);
}

} // namespace

int AnswerWithoutWindow(const CommandLine& commandLine, Request request) {
    // Comes before any write: otherwise a closed pipe could kill the process in the middle of one,
    // before FinishOutput decides how to end.
    TakeBrokenPipes();
    if (request != Request::Print)
        return Answer(commandLine.replyTo(request));

    const MomentRequest moment = commandLine.momentRequest();
    const std::string program = ProgramName();
    FdOutput out(STDOUT_FILENO);
    // read() lets at most one of the two be set. With neither, typed is an unset optional and the
    // single-moment path below is taken.
    const std::optional<std::string>& typed = moment.Local ? moment.Local : moment.UTC;
    if (!typed || *typed != kStandardInput) {
        std::string err;
        const int status = PrintMoment(moment, out.text(), err);
        // The program's name first, as for every other command-line mistake.
        if (!err.empty())
            WriteToStandardError(program + ": " + err);
        return FinishOutput(out, status);
    }

    FdOutput err(STDERR_FILENO, 1 << 12);
    int status = 0;
    try {
        // Read once, so that the whole batch is answered from the same start-up state.
        const StartUp startUp = ReadStartUp();
        status = PrintMoments(startUp, moment.Local ? PickerRole::LocalDate : PickerRole::UTCDate,
                              moment.Json, STDIN_FILENO, out, err);
    } catch (const platform::EDateTimeError& error) {
        // The clock itself is beyond the pickers' range.
        err.text() += program + ": " + BeyondRangeMessage(error) + "\n";
        // Only the status changes: answers already gathered in out are still written below.
        status = kBeyondRangeStatus;
    }
    // FinishOutput may end the process by SIGPIPE, and FdOutput has no destructor that flushes, so
    // messages still held in err would be lost if this came after it.
    err.flush();
    return FinishOutput(out, status);
}

} // namespace lunivar::cli
