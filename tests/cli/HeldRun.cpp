/*
 * Starts tolvane-cli with its standard output on a small pipe, so that a run with more to write
 * than the pipe holds stops until the test reads on. Errors go to a file in the settings folder,
 * which needs no reader while the run goes on. Started waits for the first byte; after it the
 * caller either kills the run or lets Finish drain the pipe, collect the exit code and load the
 * errors. Windows and POSIX each have their own start, read, kill and finish, and both clear the
 * process handle or id once the run is over, which tells the destructor that nothing is left to
 * kill.
 */
#include "tests/cli/HeldRun.h"

#include "tests/support/TestCluster.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifdef _WIN32

namespace {

// The first call only measures. The length is passed explicitly, so no terminating null is
// counted, and an empty text gives an empty result.
std::wstring Wide(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// A word of a Windows command line, quoted as CommandLineToArgvW reads it.
std::wstring Quoted(const std::wstring& word)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        // Backslashes are held back until the next character shows their meaning: before a quote
        // each is doubled and one more escapes the quote, elsewhere they stay as they are. One
        // backslash and a quote thus become three backslashes and a quote.
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

HeldRun::HeldRun(const std::vector<std::string>& arguments, const std::filesystem::path& settings)
    : FErrPath(settings / "held-run.err")
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE writeEnd = INVALID_HANDLE_VALUE;
    capacity = 4096;
    if (!CreatePipe(&FOutput, &writeEnd, &inherited, static_cast<DWORD>(capacity))) throw std::runtime_error("no pipe");
    // The pipe was made with both ends inheritable; the run is to get the write end only.
    SetHandleInformation(FOutput, HANDLE_FLAG_INHERIT, 0);
    HANDLE errors = CreateFileW(FErrPath.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, 0, &inherited, OPEN_EXISTING, 0, nullptr);

    std::wstring commandLine = Quoted(Wide(TOLVANE_CLI));
    for (const std::string& word : arguments) commandLine += L" " + Quoted(Wide(word));
    // The run's own environment: this one's, with the tests' dictionary password.
    SetEnvironmentVariableW(L"TOLVANE_DICTIONARY_PASSWORD", Wide(TestDictionaryPassword()).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = writeEnd;
    startup.hStdError = errors;
    PROCESS_INFORMATION started{};
    const BOOL created =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started);
    // While this process holds a write end, Read would never see the end of the output.
    CloseHandle(writeEnd);
    CloseHandle(errors);
    CloseHandle(input);
    if (!created) throw std::runtime_error("tolvane-cli did not start");
    CloseHandle(started.hThread);
    FProcess = started.hProcess;
}

HeldRun::~HeldRun()
{
    if (FProcess) Kill();
    CloseHandle(FOutput);
}

std::size_t HeldRun::Read(char* buffer, std::size_t size)
{
    DWORD got = 0;
    if (!ReadFile(FOutput, buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;  // the run closed its end
    return got;
}

void HeldRun::Kill()
{
    TerminateProcess(FProcess, 9);
    // TerminateProcess returns before the process is gone; the wait makes sure that it has ended
    // when Kill returns.
    WaitForSingleObject(FProcess, INFINITE);
    CloseHandle(FProcess);
    FProcess = nullptr;
}

int HeldRun::Finish()
{
    char buffer[4096];
    // Drained before the wait: a run blocked on a full pipe would never end. The byte Started took
    // is already in `out`, so this appends.
    for (std::size_t got; (got = Read(buffer, sizeof buffer)) != 0;) out.append(buffer, got);
    WaitForSingleObject(FProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(FProcess, &exitCode);
    CloseHandle(FProcess);
    FProcess = nullptr;
    ReadErrors();
    return static_cast<int>(exitCode);
}

#else

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The pointers lead into `words`, which must outlive their use and stay unchanged. The null at the
// end is how posix_spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

HeldRun::HeldRun(const std::vector<std::string>& arguments, const std::filesystem::path& settings)
    : FErrPath(settings / "held-run.err")
{
    int ends[2];
    // Close-on-exec keeps both ends out of the run; the copy that dup2 makes as its standard
    // output does not carry the flag.
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    FOutput = ends[0];
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    // The kernel may round the size up, to 65536 where pages are 64 KiB, so the real capacity is
    // read back.
    capacity = static_cast<std::size_t>(fcntl(ends[1], F_GETPIPE_SZ));

    std::vector<std::string> words = {TOLVANE_CLI};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + settings.string(), "TOLVANE_DICTIONARY_PASSWORD="};
    // The inherited values of the two variables set above are left out, so that each name stands
    // in the environment once.
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("XDG_CONFIG_HOME=", 0) != 0 && variable.rfind("TOLVANE_DICTIONARY_PASSWORD=", 0) != 0)
            environment.push_back(variable);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, FErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned =
        posix_spawn(&FPid, TOLVANE_CLI, &actions, nullptr, Pointers(words).data(), Pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) throw std::runtime_error("tolvane-cli did not start");
}

HeldRun::~HeldRun()
{
    // The check matters beyond a needless call: kill with -1 would signal every process this user
    // may signal.
    if (FPid > 0) Kill();
    close(FOutput);
}

std::size_t HeldRun::Read(char* buffer, std::size_t size)
{
    // A signal that interrupts the read is no end of output, so it is tried again; other errors
    // count as the end.
    for (;;) {
        const ssize_t got = read(FOutput, buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return 0;
    }
}

void HeldRun::Kill()
{
    kill(FPid, SIGKILL);
    // Reaps the run, so that no zombie is left and its id is not used again here.
    waitpid(FPid, nullptr, 0);
    FPid = -1;
}

int HeldRun::Finish()
{
    char buffer[4096];
    for (std::size_t got; (got = Read(buffer, sizeof buffer)) != 0;) out.append(buffer, got);
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = -1;
    ReadErrors();
    // A run ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

// Blocks until the run writes something, and keeps the byte so that `out` stays complete after
// Finish. False means the output ended before a first byte came.
bool HeldRun::Started()
{
    char byte = 0;
    if (Read(&byte, 1) != 1) return false;
    out += byte;
    return true;
}

// Called by Finish after the run has ended, when the file is complete; Kill leaves `err` as it
// was.
void HeldRun::ReadErrors()
{
    std::ifstream errors(FErrPath);
    err.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
}
