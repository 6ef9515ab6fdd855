/*
 * Reads and writes the machine-wide Path value in the registry. The type travels with the text in
 * SystemPath, so a caller that changes only the text and hands the same object back keeps the
 * type. Each call opens the key with just the access it needs and closes it on return, and
 * failures become a SystemPathError.
 */
#include "packaging/windows/path-entry/SystemPath.h"

#include <vector>

namespace {

constexpr const wchar_t* kEnvironmentKey = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr const wchar_t* kValueName = L"Path";

[[noreturn]] void Fail(const std::string& what, LSTATUS status)
{
    throw SystemPathError("The PATH stays as it was: " + what + " (error " + std::to_string(status) + ").");
}

// The environment's registry key, open while this lives.
class EnvironmentKey {
public:
    // When opening fails, Fail throws from the constructor, so the destructor does not run and no
    // unopened key is closed.
    explicit EnvironmentKey(REGSAM access)
    {
        const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEnvironmentKey, 0, access, &key_);
        if (status != ERROR_SUCCESS) Fail("the registry key of the environment cannot be opened", status);
    }
    ~EnvironmentKey() { RegCloseKey(key_); }
    EnvironmentKey(const EnvironmentKey&) = delete;
    EnvironmentKey& operator=(const EnvironmentKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// The value's text from its bytes, without the terminating null characters.
std::wstring TextOf(const std::vector<wchar_t>& buffer, DWORD bytes)
{
    // The registry counts bytes, including a stored terminator: "C:\A" with its null is 10 bytes,
    // thus 5 characters, trimmed to 4. A value may also be stored without a terminator, hence a
    // loop that can remove none.
    std::wstring text(buffer.data(), bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

}  // namespace

SystemPath ReadSystemPath()
{
    EnvironmentKey key(KEY_QUERY_VALUE);
    SystemPath path;
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        // Set again on each pass, because the call overwrites it: the buffer's size goes in, the
        // value's size comes out.
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LSTATUS status = RegQueryValueExW(key.get(), kValueName, nullptr, &path.type,
                                                reinterpret_cast<BYTE*>(buffer.data()), &bytes);
        // A fresh object has empty text and the default type, so a later write creates the value
        // as REG_EXPAND_SZ.
        if (status == ERROR_FILE_NOT_FOUND) return SystemPath{};
        // Too small a buffer: the size asked for is in bytes (the value may
        // still grow before the next question; then it is asked again).
        if (status == ERROR_MORE_DATA) {
            // The extra character covers an odd byte count, which the division rounds down.
            buffer.resize(bytes / sizeof(wchar_t) + 1);
            continue;
        }
        if (status != ERROR_SUCCESS) Fail("it cannot be read", status);
        if (path.type != REG_EXPAND_SZ && path.type != REG_SZ) Fail("it holds no text", ERROR_INVALID_DATA);
        path.text = TextOf(buffer, bytes);
        return path;
    }
}

void WriteSystemPath(const SystemPath& path)
{
    EnvironmentKey key(KEY_SET_VALUE);
    // The size must include the terminating null: 4 characters make (4 + 1) * 2 = 10 bytes.
    const DWORD bytes = static_cast<DWORD>((path.text.size() + 1) * sizeof(wchar_t));
    const LSTATUS status =
        RegSetValueExW(key.get(), kValueName, 0, path.type, reinterpret_cast<const BYTE*>(path.text.c_str()), bytes);
    if (status != ERROR_SUCCESS) Fail("it cannot be written", status);
}
