// The words a program was started with, after its own name, as UTF-8 on
// every platform. On Windows argv is in the system's code page, which cannot
// hold every name a practice folder may have: the words come from the wide
// command line instead.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ProgramWords(int argc, char** argv);
