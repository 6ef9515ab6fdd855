// Text that came from a file or a database, made safe to print: on a line
// of tab-separated fields, or quoted in a message shown on a terminal or in
// a window.
#pragma once

#include <string>
#include <string_view>

// A field of a tab-separated line: a tab, the line ends and the backslash
// are written \t, \n, \r and \\; every other byte as it is.
std::string EscapedField(std::string_view text);

// A value quoted in a message. The escapes of EscapedField, and every other
// byte that is no printable UTF-8 character (control characters, escape
// sequences of a terminal, broken UTF-8) written \xHH, so that printing it
// can neither move the cursor nor change the terminal. A value of more than
// ShownValueBytes bytes (as shown) is cut there and says how long it is:
// "abc... (20971520 bytes)".
std::string ShownValue(std::string_view text);

// The same escapes, however long the text: for a record that must keep all
// of it, such as an entry of the system log.
std::string ShownText(std::string_view text);

inline constexpr std::size_t ShownValueBytes = 80;

// Whether `text` is well-formed UTF-8 (control characters are characters too).
bool IsUtf8(std::string_view text);
