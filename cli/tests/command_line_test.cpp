// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The command line is read without any window system; its answers need only a core
// application object, as in the program.
#include "cli/command_line.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace lunivar::cli {
namespace {

// Feeds argument lists to CommandLine in two steps: read() sorts them into a Request, and
// replyTo() turns that into output text, error text and an exit status. The first test checks only
// the decision, while the others go through ReplyFor and check the reply. One core application
// object serves the whole suite, but each case gets a CommandLine of its own, so nothing read in
// one case can affect the next.
class CommandLineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The setter is static, so it may run before the application exists; the version test
        // expects this same number.
        QCoreApplication::setApplicationVersion(QStringLiteral("7.3"));
        app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    // Destroys the application while main still runs, rather than leaving it to the destruction of
    // statics after main.
    static void TearDownTestSuite() { app_.reset(); }

    // The object that read the arguments must also answer: an unknown option and a stray argument
    // both give Reject, yet their messages differ, so the Request alone is not enough. The
    // program's name goes first, in the place of argv[0].
    static Reply ReplyFor(const QStringList& options) {
        CommandLine commandLine;
        const Request request = commandLine.read(QStringList{QStringLiteral("lunivar")} + options);
        return commandLine.replyTo(request);
    }

private:
    // QCoreApplication keeps using argc and argv after its constructor, so they are statics that
    // outlive app_. The name is a writable array because argv takes char*, not const char*.
    static inline char name_[] = "lunivar";
    static inline char* argv_[] = {name_, nullptr};
    static inline int argc_ = 1;
    static inline std::unique_ptr<QCoreApplication> app_;
};

TEST_F(CommandLineTest, DecidesWhatTheArgumentsAskFor) {
    struct Case {
        QStringList options;
        Request expected;
    };
    // Where requests meet, the expected one shows the precedence: --help with --version gives
    // ShowVersion. After "--" everything is a plain argument, so the --help there is a stray one
    // and gives Reject.
    const Case cases[] = {
        {{}, Request::OpenWindow},
        // Qt's own options, with one dash or two, a separate value or one after "=".
        {{"-platform", "offscreen"}, Request::OpenWindow},
        {{"--platform", "wayland", "-style=fusion", "-reverse"}, Request::OpenWindow},
        {{"-display", ":1", "-name", "moon", "-qwindowtitle", "x", "-stylesheet", "a.qss"},
         Request::OpenWindow},
        {{"-h"}, Request::ShowHelp},
        {{"--help"}, Request::ShowHelp},
        {{"-platform", "xcb", "--help"}, Request::ShowHelp},
        {{"--help-all"}, Request::ShowHelpAll},
        {{"-v"}, Request::ShowVersion},
        {{"--version"}, Request::ShowVersion},
        {{"--help", "--version"}, Request::ShowVersion},
        // Mistakes win over everything, also over --help.
        {{"--frobnicate"}, Request::Reject},
        {{"--help", "--frobnicate"}, Request::Reject},
        {{"-x"}, Request::Reject},
        {{"images"}, Request::Reject},
        {{"--", "--help"}, Request::Reject},
        {{"-platform"}, Request::Reject}, // its value is missing
        {{"--version=2"}, Request::Reject},
        // The printed report, and the options that only it takes.
        {{"--print"}, Request::Print},
        {{"--print", "--json", "--local", "2010-03-14 02:30"}, Request::Print},
        {{"--print", "--utc=2010-03-14 02:30"}, Request::Print},
        {{"--print", "--local", "2010-03-14 02:30", "--utc", "2010-03-14 02:30"}, Request::Reject},
        {{"--json"}, Request::Reject},
        {{"--local", "2010-03-14 02:30"}, Request::Reject},
        {{"--print", "--local"}, Request::Reject}, // its value is missing
    };
    for (const Case& c : cases) {
        CommandLine commandLine;
        EXPECT_EQ(commandLine.read(QStringList{QStringLiteral("lunivar")} + c.options), c.expected)
            << c.options.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(CommandLineTest, HelpListsOnlyTheProgramsOptionsUnlessAllAreAskedFor) {
    const Reply help = ReplyFor({QStringLiteral("--help")});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Err.isEmpty());
    EXPECT_TRUE(help.Out.startsWith(QStringLiteral("Usage: lunivar [options]\n")))
        << help.Out.toStdString();
    EXPECT_TRUE(help.Out.contains(QStringLiteral("Moon phase")));
    for (const char* listed : {"--help-all", "-v, --version", "-h, --help"})
        EXPECT_TRUE(help.Out.contains(QLatin1String(listed))) << listed;
    // Being a part of "--platform" too, this text rules out both spellings.
    EXPECT_FALSE(help.Out.contains(QStringLiteral("-platform")));

    const Reply all = ReplyFor({QStringLiteral("--help-all")});
    EXPECT_EQ(all.Status, 0);
    for (const char* listed :
         {"--version", "--platform <name>", "--style <style>", "--display <display>"})
        EXPECT_TRUE(all.Out.contains(QLatin1String(listed))) << listed;
}

TEST_F(CommandLineTest, VersionIsTheProgramsNameAndVersion) {
    const Reply version = ReplyFor({QStringLiteral("--version")});
    // Compared whole, so extra text or a missing final newline fails.
    EXPECT_EQ(version.Out, QStringLiteral("lunivar 7.3\n"));
    EXPECT_TRUE(version.Err.isEmpty());
    EXPECT_EQ(version.Status, 0);
}

TEST_F(CommandLineTest, MistakesGoToStandardErrorWithTheUsageAndStatusTwo) {
    struct Case {
        QStringList options;
        const char* message;
    };
    // The first case puts a valid Qt option after the unknown one, and the message must still name
    // the unknown one. The last is well formed and is refused only because --print is absent.
    const Case cases[] = {
        {{"--frobnicate", "-platform", "xcb"}, "lunivar: Unknown option 'frobnicate'.\n\n"},
        {{"tomorrow"}, "lunivar: Unexpected argument 'tomorrow'.\n\n"},
        {{"-style"}, "lunivar: Missing value after '-style'.\n\n"},
        {{"--utc", "2010-03-14 02:30"}, "lunivar: --utc goes with --print.\n\n"},
    };
    for (const Case& c : cases) {
        const Reply reply = ReplyFor(c.options);
        const std::string options = c.options.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(reply.Status, kUsageErrorStatus) << options;
        EXPECT_TRUE(reply.Out.isEmpty()) << options;
        // Only the start is compared, as the usage follows the message's blank line.
        EXPECT_TRUE(reply.Err.startsWith(QLatin1String(c.message))) << reply.Err.toStdString();
        EXPECT_TRUE(reply.Err.contains(QStringLiteral("Usage: lunivar [options]"))) << options;
    }
}

} // namespace
} // namespace lunivar::cli
