/*
 * Changes the stream descriptors and console code pages themselves, so on Windows it holds for
 * printf and std::cout alike.
 */
#include "cmdline/StandardStreams.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

void PrepareStandardStreams()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

#else

void PrepareStandardStreams() {}

#endif
