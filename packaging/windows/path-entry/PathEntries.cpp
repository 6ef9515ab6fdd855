/*
 * Edits a ';'-separated list by splitting it, comparing entries and joining the rest again. Empty
 * entries are carried through as they are, so that the untouched part of the list comes back
 * unchanged.
 */
#include "packaging/windows/path-entry/PathEntries.h"

#include <vector>

#include <windows.h>

namespace {

constexpr wchar_t kSeparator = L';';

// "A;;B" gives "A", "" and "B", and an empty list gives one empty entry, so joining the entries
// restores the list.
std::vector<std::wstring> Entries(const std::wstring& list)
{
    std::vector<std::wstring> entries;
    std::wstring::size_type start = 0;
    for (;;) {
        const std::wstring::size_type end = list.find(kSeparator, start);
        entries.push_back(list.substr(start, end - start));
        if (end == std::wstring::npos) return entries;
        start = end + 1;
    }
}

std::wstring WithoutTrailingBackslash(const std::wstring& folder)
{
    if (!folder.empty() && folder.back() == L'\\') return folder.substr(0, folder.size() - 1);
    return folder;
}

bool NamesFolder(const std::wstring& entry, const std::wstring& folder)
{
    const std::wstring a = WithoutTrailingBackslash(entry);
    const std::wstring b = WithoutTrailingBackslash(folder);
    // An empty entry names no folder; nor does a lone backslash, which is empty once trimmed.
    if (a.empty() || b.empty()) return false;
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

bool HasPathEntry(const std::wstring& list, const std::wstring& folder)
{
    for (const std::wstring& entry : Entries(list)) {
        if (NamesFolder(entry, folder)) return true;
    }
    return false;
}

std::wstring WithPathEntry(const std::wstring& list, const std::wstring& folder)
{
    // A separator here would put an empty entry in front of the folder.
    if (list.empty()) return folder;
    return list + kSeparator + folder;
}

std::wstring WithoutPathEntry(const std::wstring& list, const std::wstring& folder)
{
    std::wstring kept;
    bool first = true;
    for (const std::wstring& entry : Entries(list)) {
        if (NamesFolder(entry, folder)) continue;
        // The flag, not an empty `kept`, tells whether an entry came before: ";A;F" without F must
        // stay ";A", though its first entry is empty. Every match is dropped, duplicates included.
        if (!first) kept += kSeparator;
        kept += entry;
        first = false;
    }
    return kept;
}
