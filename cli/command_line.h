// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: what it asks for is decided before the application object exists, since
// that object connects to a display, and help2man and CI ask for help without one.
#pragma once

#include "cli/moment_report.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace lunivar::cli {

// What the program does for a command line. Everything but OpenWindow runs without a
// display.
enum class Request {
    OpenWindow,
    ShowHelp,
    ShowHelpAll, // the help with the toolkit's own options
    ShowVersion,
    Print,  // what the window would show, printed
    Reject, // an unknown option, a missing value or an argument
};

// The exit status of a command-line mistake, as most command-line tools have it.
inline constexpr int kUsageErrorStatus = 2;

// A request answered without a window: what goes to standard output and to standard
// error, and the exit status.
struct Reply {
    QString Out;
    QString Err;
    int Status = 0;
};

class CommandLine {
public:
    CommandLine();

    // Takes the arguments, the program first; gives what they ask for. Needs no application
    // object. The toolkit's options (-platform, -style, -display, ...) are known here and
    // left for the application object, which takes them out of argv when it is created.
    Request read(const QStringList& arguments);

    // The moment and the form that --print asks for; valid after read() gave Print.
    MomentRequest momentRequest() const;

    // Takes what read() returned, other than OpenWindow and Print; gives the answer. A core
    // application object must exist: the usage line names the program as it was started.
    Reply replyTo(Request request) const;

    // The file name the program was started by, as read() was given it.
    QString invokedName() const { return invokedName_; }

    // The value of one of the toolkit's options ("platform", "display"), null when not given.
    QString toolkitOption(const char* name) const;

private:
    QCommandLineParser parser_;
    QString invokedName_ = QStringLiteral("lunivar");
    QString problem_; // a mistake the parser cannot see, such as --local without --print
};

// The arguments of main() as strings.
QStringList ArgumentsOf(int argc, const char* const* argv);

// Answers what read() returned, other than OpenWindow: help, version, a mistake, or --print
// of one moment or of many from standard input. A core application object must exist.
// Gives the exit status.
int AnswerWithoutWindow(const CommandLine& commandLine, Request request);

} // namespace lunivar::cli
