// The entries of a PATH-like list (folders joined by ';'), as the installer
// puts its folder on the system's PATH and the uninstaller takes it off again:
// the rest of the list stays exactly as it was, character for character.
#pragma once

#include <string>

// Whether `list` names `folder`: Windows' letter case aside, and a trailing
// backslash on either.
bool HasPathEntry(const std::wstring& list, const std::wstring& folder);

// `list` with `folder` as its last entry.
std::wstring WithPathEntry(const std::wstring& list, const std::wstring& folder);

// `list` without the entries that name `folder`, each with one separator
// beside it; every other character stays.
std::wstring WithoutPathEntry(const std::wstring& list, const std::wstring& folder);
