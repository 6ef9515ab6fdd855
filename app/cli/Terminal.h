// Whether a standard stream of this program is a terminal (rather than a
// file, a pipe or nothing), on every platform.
#pragma once

#include <cstdio>

bool IsTerminal(std::FILE* stream);
