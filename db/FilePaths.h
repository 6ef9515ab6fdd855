// Paths as the rest of Tolvane writes them, and new files.
//
// Tolvane writes paths as UTF-8 text. On Linux a path's bytes are that text
// already; on Windows a path is UTF-16, and converting through the narrow
// code page (what std::filesystem does with a plain std::string) would turn
// any name outside it into question marks. Every path that comes from text,
// or goes back into a message, passes here.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

// Removes `path` and everything under it, as far as it can, and never throws:
// what cannot be removed (on Windows, a file another program holds open)
// stays, and the rest goes. (std::filesystem::remove_all of MinGW's library
// can go round for ever on such a file.)
void RemoveTree(const std::filesystem::path& path);

// Creates `path` for writing, failing when an entry of that name exists
// (without a race between the check and the creation). Returns nullptr with
// errno set on failure.
std::FILE* CreateNewFile(const std::filesystem::path& path);

// Swaps the names of two files in one folder: `a` comes to name what `b`
// named, and `b` what `a` named. Where the system can (Linux, on most file
// systems) in one step that no crash can cut in two; elsewhere by three
// renames through a name beside them (`a` followed by ".exchange"), undone
// as far as they went when one fails. Throws std::filesystem::filesystem_error.
void ExchangeFiles(const std::filesystem::path& a, const std::filesystem::path& b);

// Writes out what `file` holds back and makes it durable: false, with errno
// set, when that fails (a full disk).
bool SyncFile(std::FILE* file);
// Makes the names in `folder` durable, as far as the system tells (never throws).
void SyncFolder(const std::filesystem::path& folder);
