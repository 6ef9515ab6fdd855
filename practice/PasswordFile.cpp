/*
 * Reads a password from a file on POSIX systems, after the opened descriptor has passed the checks
 * on type, owner and mode. Failures go through Refuse, which throws with the path and the reason,
 * so code after a check can rely on its having passed.
 */
#include "practice/PasswordFile.h"

#include "db/PrintableText.h"
#include "practice/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& why)
{
    throw std::runtime_error("The password file " + ShownValue(path) + " is not used: " + why);
}

// The mode's permission bits as chmod writes them: "0644".
std::string Octal(mode_t mode)
{
    // The mask drops the file type and keeps the special bits: 0100644 gives "0644".
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The rules are checked on the file opened, so that it cannot be swapped
// between the check and the read.
void CheckOwnerAndMode(const std::string& path, const struct stat& status)
{
    if (!S_ISREG(status.st_mode)) Refuse(path, "it is not a regular file");
    if (status.st_uid != geteuid())
        Refuse(path, "it belongs to another user; it must belong to the user who runs Tolvane");
    // Mode 0640 leaves 0040 under this mask and is refused; 0600 leaves nothing and passes.
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        Refuse(path, "other users may read or change it (mode " + Octal(status.st_mode) +
                         "); make it private with chmod 600 " + ShownValue(path));
}

}  // namespace

std::string ReadPasswordFile(const std::string& path)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, so that the regular-file
    // check can refuse it.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0) Refuse(path, std::strerror(errno));
    struct stat status {};
    if (fstat(file.Get(), &status) != 0) Refuse(path, std::strerror(errno));
    CheckOwnerAndMode(path, status);

    // One byte over the limit: 4096 bytes pass, while a longer file fills the buffer and is
    // refused.
    std::string text(kPasswordFileMaxBytes + 1, '\0');
    std::size_t filled = 0;
    // A read may return less than asked, so this goes on until the end of the file or a full
    // buffer.
    while (filled < text.size()) {
        const ssize_t got = read(file.Get(), text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Refuse(path, std::strerror(errno));
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > kPasswordFileMaxBytes) Refuse(path, "it is longer than a password file can be");
    text.resize(filled);
    return PasswordLine(text);
}
