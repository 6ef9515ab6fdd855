/*
 * Reads a password from a file on Windows once its type, owner and access list have been checked.
 * The checks and the read use the same open handle, so they concern the same file, and a failed
 * check throws through Refuse before any content is read. Handles and system memory sit in owning
 * pointers, which release them when Refuse throws.
 */
#include "practice/PasswordFile.h"

#include "db/FilePaths.h"
#include "db/PrintableText.h"

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <stdexcept>

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& why)
{
    throw std::runtime_error("The password file " + ShownValue(path) + " is not used: " + why);
}

struct HandleClosing {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleClosing>;

struct LocalFreeing {
    void operator()(void* memory) const { LocalFree(memory); }
};

// The user the program runs as, by the token of its process.
std::unique_ptr<char[]> ProcessUser()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    const Handle owned(token);
    DWORD size = 0;
    // The size depends on the user's SID: this call only reports it, the next one fills the
    // buffer. The SID pointer in the result points into that buffer, so the caller must keep it
    // while using the SID.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto user = std::make_unique<char[]>(size);
    if (!GetTokenInformation(token, TokenUser, user.get(), size, &size)) return nullptr;
    return user;
}

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return IsWellKnownSid(sid, type) != FALSE; }

// Whether an entry of the access list lets someone other than the owner,
// SYSTEM or the Administrators read or change the file.
bool GrantsOthers(PACL acl, PSID owner)
{
    // WRITE_DAC and WRITE_OWNER count as well, since their holder could grant itself the rest. An
    // entry with none of these bits, such as one for reading attributes only, is passed over.
    const DWORD readOrWrite = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_READ | GENERIC_WRITE |
                              GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* entry = nullptr;
        // An entry that cannot be fetched counts as a grant, so doubt leads to refusal.
        if (!GetAce(acl, i, &entry)) return true;
        const auto* header = static_cast<ACE_HEADER*>(entry);
        // Only allow entries are weighed: a deny entry is skipped and does not offset a grant to
        // the same account.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        // The SID is stored inside the entry itself, beginning at SidStart.
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if (!(allowed->Mask & readOrWrite)) continue;
        if (EqualSid(sid, owner) || IsWellKnown(sid, WinLocalSystemSid) ||
            IsWellKnown(sid, WinBuiltinAdministratorsSid))
            continue;
        return true;
    }
    return false;
}

void CheckOwnerAndAccess(const std::string& path, HANDLE file)
{
    PSID owner = nullptr;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &acl, nullptr, &descriptor) != ERROR_SUCCESS)
        Refuse(path, "its owner and access cannot be read");
    // `owner` and `acl` point into the descriptor, so it may be freed only when the function ends.
    const std::unique_ptr<void, LocalFreeing> freeing(descriptor);
    const auto user = ProcessUser();
    // The owner must be the user's own SID: a file owned by the Administrators group is refused
    // even for a member of it. A failed token query ends here too.
    if (!user || !owner || !EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid))
        Refuse(path, "it belongs to another user; it must belong to the user who runs Tolvane");
    // A null access list gives everyone full access and is refused; an empty one grants nobody
    // anything and passes.
    if (!acl || GrantsOthers(acl, owner))
        Refuse(path, "other users may read or change it; let only your own user account have access to it "
                     "(the file's Properties, Security)");
}

}  // namespace

std::string ReadPasswordFile(const std::string& path)
{
    // READ_CONTROL is needed to query the owner and access list. Sharing for reading only keeps
    // others from opening the file to write or delete while this handle is open.
    const Handle file(CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        Refuse(path, "it cannot be opened (Windows error " + std::to_string(GetLastError()) + ")");
    if (GetFileType(file.get()) != FILE_TYPE_DISK) Refuse(path, "it is not a regular file");
    CheckOwnerAndAccess(path, file.get());

    // The spare byte tells a file of exactly 4096 bytes from a longer one, for which 4097 bytes
    // arrive.
    std::string text(kPasswordFileMaxBytes + 1, '\0');
    DWORD got = 0;
    if (!ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr))
        Refuse(path, "it cannot be read (Windows error " + std::to_string(GetLastError()) + ")");
    if (got > kPasswordFileMaxBytes) Refuse(path, "it is longer than a password file can be");
    text.resize(got);
    return PasswordLine(text);
}
