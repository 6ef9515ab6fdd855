// Letter case of the ASCII letters only, as names, keywords and paths are
// compared: A to Z and a to z match each other, every other byte (UTF-8
// included) only itself, whatever the locale.
#pragma once

#include <string>
#include <string_view>

std::string AsciiLower(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
