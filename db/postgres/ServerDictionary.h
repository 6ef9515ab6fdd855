// The server dictionary: a small text file at a practice's dictionary path
// (…/MWDDF.ADD) that names the PostgreSQL server and database holding the
// practice's tables, written and read by hand:
//
//   [Tolvane server dictionary]
//   # A practice on a database server. Never put a password here.
//   host = db.clinic.example
//   port = 5432
//   database = main_street
//   sslmode = prefer
//
// The first line marks the file. Then one "key = value" a line; blank lines
// and lines starting with '#' or ';' are ignored; blanks around keys and
// values do not count. `host` is a host name, an address, or the folder of
// the server's unix socket (starting with '/'); `database` is required;
// `port` defaults to 5432 and `sslmode` to prefer (disable, allow, prefer,
// require, verify-ca or verify-full, as libpq reads them). Any other key,
// and a password above all, is refused; so is a key written twice, a value
// holding a control character, and a database name longer than the server
// takes (it would cut the name and reach whichever database bears the rest).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline constexpr std::string_view ServerDictionaryMark = "[Tolvane server dictionary]";

// The values of sslmode, as libpq reads them.
inline constexpr std::string_view ServerSslModes[] = {"disable", "allow",     "prefer",
                                                      "require", "verify-ca", "verify-full"};

// The longest name the server keeps, in bytes (its NAMEDATALEN less one).
inline constexpr std::size_t ServerNameBytes = 63;

struct ServerDictionary {
    std::string host;
    std::string port = "5432";
    std::string database;
    std::string sslmode = "prefer";
};

// Whether the file at `file` (an existing file, its path resolved) starts
// with the mark of a server dictionary.
bool IsServerDictionaryFile(const std::filesystem::path& file);

// Reads a server dictionary. Throws DbConnectError naming `shownPath` and the
// line for a file that is not a well-formed server dictionary.
ServerDictionary ReadServerDictionary(const std::filesystem::path& file, const std::string& shownPath);
ServerDictionary ParseServerDictionary(std::string_view text, const std::string& shownPath);

// The file's text for `dictionary`, as ReadServerDictionary reads it back.
std::string ServerDictionaryText(const ServerDictionary& dictionary);

// Refuses, naming `shownPath`, values a server dictionary could not hold as
// they are (see WriteServerDictionary).
void CheckServerDictionaryValues(const ServerDictionary& dictionary, const std::string& shownPath);

// Writes a new server dictionary at `path` after checking its values as a
// read would (a value that would read back otherwise, such as one holding a
// line end, is refused). Never replaces a file: a dictionary already there (a practice's
// data above all) is an error, and so is a folder that does not exist.
void WriteServerDictionary(const std::string& path, const ServerDictionary& dictionary);
