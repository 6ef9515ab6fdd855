// The program's terminal, on every platform: whether a standard stream is one
// (rather than a file, a pipe or nothing), and the text it shows.
#pragma once

#include <cstdio>

bool IsTerminal(std::FILE* stream);

// Tolvane writes UTF-8. A Linux terminal shows it as it is; a Windows console
// is told to read and show UTF-8 rather than the system's code page.
void UseUtf8Console();
