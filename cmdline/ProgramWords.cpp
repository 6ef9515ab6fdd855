#include "cmdline/ProgramWords.h"

#ifdef _WIN32
#include <QCoreApplication>
#include <QStringList>

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>

namespace {

std::string Utf8(const wchar_t* wide)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();  // the terminating zero
    return text;
}

struct LocalFreeing {
    void operator()(wchar_t** words) const { LocalFree(words); }
};

}  // namespace

std::vector<std::string> ProgramWords(int argc, char** argv)
{
    std::vector<std::string> words;
    // Once the application object exists, it has taken Qt's own options out
    // of argv, and Qt's arguments() leaves them out of the wide words too.
    if (QCoreApplication::instance()) {
        const QStringList arguments = QCoreApplication::arguments();
        for (qsizetype i = 1; i < arguments.size(); ++i) words.push_back(arguments[i].toStdString());
        return words;
    }
    int count = 0;
    std::unique_ptr<wchar_t*[], LocalFreeing> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!wide) return {argv + 1, argv + argc};
    for (int i = 1; i < count; ++i) words.push_back(Utf8(wide[i]));
    return words;
}

#else

std::vector<std::string> ProgramWords(int argc, char** argv) { return {argv + 1, argv + argc}; }

#endif
