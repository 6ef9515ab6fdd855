// Runs tolvane-cli as a user does: a separate process, its output and exit
// code (tests/support/ProcessRunner.h, which fails the test on a crash).
// Its settings live in a private folder, so the user's own root data path
// never leaks into a test, and on Linux its system log entries go to a log
// socket of its own (tests/support/LogSocket.h) and are discarded, so that
// they neither reach the machine's log nor depend on there being one.
#pragma once

#include "db/AsciiText.h"
#include "db/FilePaths.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCluster.h"

#ifndef _WIN32
#include "tests/support/LogSocket.h"
#endif

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline QString Q(const std::filesystem::path& path) { return QString::fromStdString(Utf8FromPath(path)); }

class Cli {
public:
    // Without a password setting, the tests' dictionary password is given
    // (TestDictionaryPassword), so that no test reaches into the user's
    // secret store.
    explicit Cli(bool useSecretStore = false) : FRunner(TOLVANE_CLI)
    {
        FRunner.SetEnvironment("XDG_CONFIG_HOME", Q(FSettings.path()));
#ifndef _WIN32
        FRunner.SetEnvironment("TOLVANE_LOG_SOCKET", QString::fromStdString(FLog.Path()));
#endif
        if (useSecretStore)
            FRunner.RemoveEnvironment("TOLVANE_DICTIONARY_PASSWORD");
        else
            FRunner.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", TestDictionaryPassword());
    }

    // The user's settings file of the practice-management system, as the
    // runs see it (PracticeManager.conf in the private settings folder).
    void WriteSettings(const std::string& text) const
    {
        std::ofstream(FSettings.path() / "PracticeManager.conf") << text;
    }

    // Changes the environment of every later run.
    void SetEnvironment(const QString& name, const QString& value) { FRunner.SetEnvironment(name, value); }

    ProcessOutcome Run(const QStringList& arguments, const std::string& input = "") const
    {
        return RunIn({}, arguments, input);
    }

    // Runs with `workingDirectory` as the working directory (the test's own when empty).
    ProcessOutcome RunIn(const std::filesystem::path& workingDirectory, const QStringList& arguments,
                         const std::string& input = "") const
    {
        ProcessOutcome outcome = FRunner.RunIn(workingDirectory, arguments, input);
#ifndef _WIN32
        FLog.Drain();
#endif
        return outcome;
    }

private:
    TempDir FSettings;
#ifndef _WIN32
    LogSocket FLog;  // holds ten entries until the run has ended and they are discarded
#endif
    ProcessRunner FRunner;
};

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A field of tolvane-cli's tab-separated output as it was before escaping.
inline std::string UnescapedField(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char next = field[++i];
        text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return text;
}

// A path the program showed names the file on disk: on Windows a path in
// another letter case names it too (and is the one the system opens),
// elsewhere only the path as it stands there.
inline void ExpectSamePath(const std::string& shown, const std::string& onDisk)
{
#ifdef _WIN32
    EXPECT_TRUE(EqualsIgnoringCase(shown, onDisk)) << shown << " is not " << onDisk;
#else
    EXPECT_EQ(shown, onDisk);
#endif
}
