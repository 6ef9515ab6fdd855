// tolvane-cli started with its output into a pipe of one page, read only
// when asked: a run held in the middle of its work without any waiting on
// time. Once the run has written its first byte it is under way, and with
// more output than the pipe takes it cannot end before the test reads on.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/types.h>
#endif

class HeldRun {
public:
    // Runs tolvane-cli with `arguments`, its settings in `settings` and the
    // empty dictionary password; standard error goes to a file there.
    HeldRun(const std::vector<std::string>& arguments, const std::filesystem::path& settings);
    ~HeldRun();
    HeldRun(const HeldRun&) = delete;
    HeldRun& operator=(const HeldRun&) = delete;

    // Waits for the first byte of the output; false when the run ended without any.
    bool Started();
    // Ends the run as kill -9 (TerminateProcess) does and waits until it is gone.
    void Kill();
    // Reads the rest of the output and waits for the run to end: its exit code.
    int Finish();

    std::size_t capacity = 0;  // of the pipe
    std::string out;
    std::string err;

private:
    // Reads up to `size` bytes of the output; 0 at its end.
    std::size_t Read(char* buffer, std::size_t size);
    void ReadErrors();

    std::filesystem::path FErrPath;
#ifdef _WIN32
    HANDLE FOutput = INVALID_HANDLE_VALUE;
    HANDLE FProcess = nullptr;
#else
    int FOutput = -1;
    pid_t FPid = -1;
#endif
};
