// The secret store on Windows: the user's Windows Credential Manager, one
// generic credential per key, named "SERVICE/KEY" and kept for this user on
// this machine (it does not roam). The secret is stored as UTF-8 bytes.
#include "practice/KeychainSecretStore.h"

#include <windows.h>
// After windows.h, which it needs.
#include <wincred.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Converts UTF-8 to UTF-16 in two calls: the first only measures, the second fills. Empty text
// returns early, because MultiByteToWideChar treats a length of zero as an error.
std::wstring Wide(const std::string& text)
{
    if (text.empty()) return {};
    // Passing the byte count keeps a terminator out of the result: the two bytes of "é" give a
    // length of 1.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The system's text for an error code, or "Windows error N" where it has none.
std::string SystemMessage(DWORD code)
{
    char* buffer = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string message = length ? std::string(buffer, length) : "Windows error " + std::to_string(code);
    LocalFree(buffer);
    // System messages tend to end in a full stop and a line break: "Access is denied.\r\n" becomes
    // "Access is denied", fit to end a longer message.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

// CredReadW allocates the credential, which has to be released with CredFree.
struct CredentialFree {
    void operator()(CREDENTIALW* credential) const { CredFree(credential); }
};

}  // namespace

KeychainSecretStore::KeychainSecretStore(std::string service) : FService(std::move(service)) {}

std::optional<std::string> KeychainSecretStore::Read(const std::string& key)
{
    const std::wstring target = Wide(FService + "/" + key);
    CREDENTIALW* found = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &found)) {
        const DWORD error = GetLastError();
        // A missing credential and a logon without a credential store both read as "nothing
        // stored"; other errors throw.
        if (error == ERROR_NOT_FOUND || error == ERROR_NO_SUCH_LOGON_SESSION) return std::nullopt;
        throw std::runtime_error("Could not read from the secret store: " + SystemMessage(error));
    }
    std::unique_ptr<CREDENTIALW, CredentialFree> credential(found);
    // The blob carries no terminator, so its size sets the length. The text is copied before the
    // credential is freed.
    return std::string(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
}

void KeychainSecretStore::Write(const std::string& key, const std::string& secret)
{
    std::wstring target = Wide(FService + "/" + key);
    std::wstring user = Wide(key);
    // The structure only points into `target`, `user` and `secret`, so these must stay alive and
    // unchanged until CredWriteW returns.
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
    // The field is not const, hence the cast; CredWriteW only reads the bytes.
    credential.CredentialBlob = reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()));
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    // With flags of 0, an existing credential of the same name and type is replaced.
    if (!CredWriteW(&credential, 0)) {
        // A service account or a network logon without a profile has no Credential Manager.
        const DWORD error = GetLastError();
        if (error == ERROR_NO_SUCH_LOGON_SESSION) throw std::runtime_error(kNoKeyringReachable);
        throw std::runtime_error("Could not write to the secret store: " + SystemMessage(error));
    }
}
