// Reading a secret from the terminal without showing it.
#pragma once

#include <ostream>
#include <string>

bool StandardInputIsTerminal();

// Turns the terminal's echo off, shows the prompt on `out` and reads a line
// from the terminal, then ends the prompt's line. The echo comes back
// however the reading ends; on Linux also when Ctrl-C (or another signal
// that ends the program) comes meanwhile: the program then ends by that
// signal, as it would have without the prompt.
std::string ReadLineWithoutEcho(const std::string& prompt, std::ostream& out);
