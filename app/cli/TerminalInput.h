// Reading a secret from the terminal without showing it.
#pragma once

#include <string>

bool StandardInputIsTerminal();
std::string ReadLineWithoutEcho();
