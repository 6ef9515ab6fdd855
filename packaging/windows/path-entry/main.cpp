// path-entry: the installer's helper for the system's PATH. It puts the
// installed folder on the PATH, or takes it off for the uninstaller, with the
// whole value in hand however long it is (the installer itself holds at most
// 1,024 characters in a variable, fewer than many a workstation's PATH has).
//   path-entry add FOLDER       exit 0: added;   1: on the PATH already
//   path-entry remove FOLDER    exit 0: removed; 1: not on the PATH
// Exit 2 for other words, 3 when the PATH cannot be read or written: it then
// stays exactly as it was. The installer (tolvane.nsi) reads these codes.
// A program without a console window; a message goes to the standard error.
#include "packaging/windows/path-entry/PathEntries.h"
#include "packaging/windows/path-entry/SystemPath.h"

#include <cstdio>
#include <string>

namespace {

enum ExitCode { kChanged = 0, kUnchanged = 1, kWrongWords = 2, kFailed = 3 };

ExitCode Add(const std::wstring& folder)
{
    SystemPath path = ReadSystemPath();
    if (HasPathEntry(path.text, folder)) return kUnchanged;
    path.text = WithPathEntry(path.text, folder);
    WriteSystemPath(path);
    return kChanged;
}

ExitCode Remove(const std::wstring& folder)
{
    SystemPath path = ReadSystemPath();
    if (!HasPathEntry(path.text, folder)) return kUnchanged;
    path.text = WithoutPathEntry(path.text, folder);
    WriteSystemPath(path);
    return kChanged;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring command = argc == 3 ? argv[1] : L"";
    if (command != L"add" && command != L"remove") {
        std::fputs("usage: path-entry add|remove FOLDER\n", stderr);
        return kWrongWords;
    }
    try {
        return command == L"add" ? Add(argv[2]) : Remove(argv[2]);
    } catch (const SystemPathError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kFailed;
    }
}
