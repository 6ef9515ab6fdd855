// Runs tolvane-cli as a user does: a separate process, its output and exit
// code. Its settings live in a private folder, so the user's own root data
// path never leaks into a test.
#pragma once

#include "tests/support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class Cli {
public:
    // Without a password setting, the empty dictionary password is given, so
    // that no test reaches into the user's secret store.
    explicit Cli(bool useSecretStore = false) : FUseSecretStore(useSecretStore) {}

    Outcome Run(const QStringList& arguments, const std::string& input = "") const
    {
        return RunIn({}, arguments, input);
    }

    // Runs with `workingDirectory` as the working directory (the test's own when empty).
    Outcome RunIn(const std::filesystem::path& workingDirectory, const QStringList& arguments,
                  const std::string& input = "") const
    {
        QProcess process;
        if (!workingDirectory.empty())
            process.setWorkingDirectory(QString::fromStdString(workingDirectory.string()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(FSettings.path().string()));
        if (FUseSecretStore)
            environment.remove("TOLVANE_DICTIONARY_PASSWORD");
        else
            environment.insert("TOLVANE_DICTIONARY_PASSWORD", "");
        process.setProcessEnvironment(environment);
        process.start(TOLVANE_CLI, arguments);
        process.write(input.data(), static_cast<qint64>(input.size()));
        process.closeWriteChannel();
        process.waitForFinished(120000);
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

private:
    TempDir FSettings;
    bool FUseSecretStore;
};

inline QString Q(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}
