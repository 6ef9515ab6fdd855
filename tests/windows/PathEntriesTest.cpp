// The installer's edits of the system's PATH: its folder added as the last
// entry and taken off again gives back the list as it was, character for
// character, whatever the list looked like; the folder is recognised in any
// letter case, with or without a trailing backslash.
#include "packaging/windows/path-entry/PathEntries.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::wstring kFolder = L"C:\\Program Files\\Tolvane";

TEST(PathEntries, AddingTheFolderAndTakingItOffGivesBackTheListAsItWas)
{
    const std::wstring lists[] = {
        L"",
        L"C:\\windows",
        L"%SystemRoot%\\system32;%SystemRoot%",
        L"C:\\windows;",
        L";;C:\\Tools;;",
        L"C:\\Tools\\",
        L"C:\\Program Files\\Tolvane Extras;C:\\Program Files",
    };
    for (const std::wstring& list : lists) {
        const std::wstring added = WithPathEntry(list, kFolder);
        EXPECT_TRUE(HasPathEntry(added, kFolder));
        EXPECT_EQ(added.substr(added.size() - kFolder.size()), kFolder);
        EXPECT_FALSE(HasPathEntry(list, kFolder));
        EXPECT_EQ(WithoutPathEntry(added, kFolder), list);
    }
}

TEST(PathEntries, TheFolderIsFoundInAnyLetterCaseAndWithATrailingBackslash)
{
    EXPECT_TRUE(HasPathEntry(L"C:\\windows;c:\\program files\\TOLVANE", kFolder));
    EXPECT_TRUE(HasPathEntry(L"C:\\Program Files\\Tolvane\\;C:\\windows", kFolder));
    EXPECT_TRUE(HasPathEntry(L"C:\\Program Files\\Tolvane", kFolder + L"\\"));
    EXPECT_FALSE(HasPathEntry(L"C:\\Program Files\\Tolvane2;C:\\Program Files", kFolder));
    EXPECT_EQ(WithoutPathEntry(L"a;C:\\PROGRAM FILES\\TOLVANE\\;b;C:\\Program Files\\Tolvane", kFolder), L"a;b");
}

}  // namespace
