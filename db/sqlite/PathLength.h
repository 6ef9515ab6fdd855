// The longest path the engine opens. SQLite's file system layer takes paths of
// a fixed length (512 bytes on unix), and a database's path must leave room
// for the "-journal" the engine appends to it, so a longer path that the
// operating system would open is refused before the engine is asked, with a
// message that names it and the limit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Why `file` cannot be opened when its full path is longer than the engine takes
// ("Cannot open /srv/...: its path is 505 bytes long, ..."); nothing when it fits.
std::optional<std::string> PathTooLong(const std::filesystem::path& file);
