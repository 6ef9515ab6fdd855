#include "tests/support/ProcessRunner.h"

#include <QProcess>

#include <utility>

namespace {

// A safety limit, far above what any test's process needs, also under the
// sanitizers; a process still running then is stuck.
const int kTimeLimitMilliseconds = 120000;

// The command as a shell would show it, for failure messages.
std::string CommandLine(const QString& program, const QStringList& arguments)
{
    QString line = program;
    for (const QString& argument : arguments)
        line += argument.isEmpty() || argument.contains(' ') ? " '" + argument + "'" : " " + argument;
    return line.toStdString();
}

}  // namespace

ProcessRunner::ProcessRunner(QString program)
    : FProgram(std::move(program)), FEnvironment(QProcessEnvironment::systemEnvironment())
{
}

void ProcessRunner::SetEnvironment(const QString& name, const QString& value) { FEnvironment.insert(name, value); }

void ProcessRunner::RemoveEnvironment(const QString& name) { FEnvironment.remove(name); }

ProcessOutcome ProcessRunner::Run(const QStringList& arguments, const std::string& input) const
{
    return RunIn({}, arguments, input);
}

ProcessOutcome ProcessRunner::RunIn(const std::filesystem::path& workingDirectory, const QStringList& arguments,
                                    const std::string& input) const
{
    const auto fail = [&](const std::string& what) {
        return ProcessFailure(CommandLine(FProgram, arguments) + ": " + what);
    };
    QProcess process;
    if (!workingDirectory.empty()) process.setWorkingDirectory(QString::fromStdString(workingDirectory.string()));
    process.setProcessEnvironment(FEnvironment);
    process.start(FProgram, arguments);
    if (!process.waitForStarted(kTimeLimitMilliseconds))
        throw fail("did not start (" + process.errorString().toStdString() + ")");
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    if (!process.waitForFinished(kTimeLimitMilliseconds)) {
        process.kill();
        process.waitForFinished();
        throw fail("did not finish within " + std::to_string(kTimeLimitMilliseconds / 1000) + " s");
    }
    if (process.exitStatus() == QProcess::CrashExit)
        // After a crash the exit code holds the number of the signal that ended the process.
        throw fail("crashed (signal " + std::to_string(process.exitCode()) + ")\n" +
                   process.readAllStandardError().toStdString());
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}
