// --password-file on Windows: the file is read only when its owner is the
// user who runs Tolvane and its access list lets nobody else (but SYSTEM and
// the Administrators) read or change it. Access lists are set as Windows
// sets them (SDDL through the security API), each protected from what the
// folder would pass on.
#include "practice/PasswordFile.h"
#include "db/FilePaths.h"
#include "tests/support/TempDir.h"

#include <windows.h>
// After windows.h, which they need.
#include <sddl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The user the test runs as, in SDDL's words ("S-1-5-21-...").
std::wstring UserSid()
{
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto user = std::make_unique<char[]>(size);
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, user.get(), size, &size));
    CloseHandle(token);
    wchar_t* text = nullptr;
    EXPECT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid, &text));
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

// Gives the file the access list `dacl`, written in SDDL ("D:P(A;;FA;;;S-...)").
void SetAccessList(const std::string& file, const std::wstring& dacl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(
        ConvertStringSecurityDescriptorToSecurityDescriptorW(dacl.c_str(), SDDL_REVISION_1, &descriptor, nullptr));
    const BOOL set = SetFileSecurityW(PathFromUtf8(file).c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    ASSERT_TRUE(set) << "SetFileSecurityW failed: " << GetLastError();
}

// Wine keeps a file's access list as a Unix mode: owner, everyone, and
// SYSTEM, which it always adds. An entry for a group such as the Users is
// lost there, so it can be tried on Windows only.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::string Refusal(const std::string& file)
{
    try {
        ReadPasswordFile(file);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(PasswordFile, OnlyAFileNoOtherUserMayReadOrChangeIsRead)
{
    TempDir folder;
    const std::string file = folder.file("password.txt");
    std::ofstream(PathFromUtf8(file), std::ios::binary) << "Pa55-on-Windows\r\nnot this line\r\n";
    const std::wstring owner = L"(A;;FA;;;" + UserSid() + L")";

    for (const std::wstring& dacl : {L"D:P" + owner, L"D:P" + owner + L"(A;;FA;;;SY)(A;;FA;;;BA)"}) {
        SetAccessList(file, dacl);
        EXPECT_EQ(ReadPasswordFile(file), "Pa55-on-Windows");
    }

    const struct {
        const char* who;
        std::wstring entry;
        bool beyondWine;
    } others[] = {
        {"everyone may read", L"(A;;FR;;;WD)", false},
        {"the users may read", L"(A;;FR;;;BU)", true},
        {"everyone may change", L"(A;;FW;;;WD)", false},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.who);
        if (other.beyondWine && UnderWine()) continue;
        SetAccessList(file, L"D:P" + owner + other.entry);
        const std::string refusal = Refusal(file);
        EXPECT_NE(refusal.find("The password file "), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("other users may read or change it"), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find("Pa55"), std::string::npos) << "never shown";
    }

    SetAccessList(file, L"D:P" + owner);
    const std::string missing = Refusal(folder.file("no-such-file.txt"));
    EXPECT_NE(missing.find("it cannot be opened"), std::string::npos) << missing;
}

}  // namespace
