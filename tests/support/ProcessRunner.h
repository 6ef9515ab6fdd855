// Runs a program as a user does: a separate process with its own
// environment and working directory, input on its standard input, and its
// output, error output and exit code as the outcome.
//
// Only a process that ran and ended by itself has an outcome. One that did
// not start, did not finish within its time or crashed (killed by a signal,
// an abort) throws ProcessFailure naming the program and its arguments,
// which fails the test; no exit code stands in for it. So a test that
// expects a failing exit code cannot mistake a crash for it. Call it outside
// the message loop of a window test, where an exception may not pass.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <stdexcept>
#include <string>

struct ProcessOutcome {
    int exitCode = 0;
    std::string out;
    std::string err;
};

class ProcessFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ProcessRunner {
public:
    // The program, run with the environment the test has now.
    explicit ProcessRunner(QString program);

    // Changes the environment of every later run.
    void SetEnvironment(const QString& name, const QString& value);
    void RemoveEnvironment(const QString& name);

    // Runs in the test's own working directory.
    ProcessOutcome Run(const QStringList& arguments, const std::string& input = "") const;
    // Runs with `workingDirectory` as the working directory (the test's own when empty).
    ProcessOutcome RunIn(const std::filesystem::path& workingDirectory, const QStringList& arguments,
                         const std::string& input = "") const;

private:
    QString FProgram;
    QProcessEnvironment FEnvironment;
};
