#include "practice/SystemLog.h"

#include "practice/FileDescriptor.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The system's log socket, which journald (or a syslog daemon) reads. Tests
// name a socket of their own.
const char* const kLogSocket = "/dev/log";
const char* const kLogSocketVariable = "TOLVANE_LOG_SOCKET";

// The facility "user" and the severities "notice" and "error".
constexpr int kFacilityUser = 1 << 3;
constexpr int kSeverityNotice = 5;
constexpr int kSeverityError = 3;

// An entry longer than this is cut: every log keeps a datagram this long.
constexpr std::size_t kMaxEntryBytes = 8000;

// "<13>Dec 17 22:10:04 tolvane[4711]: text", as syslog(3) writes it.
std::string Datagram(LogSeverity severity, const std::string& text)
{
    const int priority = kFacilityUser | (severity == LogSeverity::Error ? kSeverityError : kSeverityNotice);
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
    std::string datagram = "<" + std::to_string(priority) + ">" + stamp + " " + kSystemLogIdentifier + "[" +
                           std::to_string(getpid()) + "]: " + text;
    if (datagram.size() > kMaxEntryBytes) datagram.resize(kMaxEntryBytes);
    return datagram;
}

}  // namespace

std::string WriteSystemLog(LogSeverity severity, const std::string& text)
{
    const char* named = std::getenv(kLogSocketVariable);
    const std::string path = named && *named ? named : kLogSocket;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return path + ": " + std::strerror(ENAMETOOLONG);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const FileDescriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0) return path + ": " + std::strerror(errno);
    const std::string datagram = Datagram(severity, text);
    if (sendto(socket.Get(), datagram.data(), datagram.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
        return path + ": " + std::strerror(errno);
    return "";
}

std::string OperatingSystemUser()
{
    const uid_t user = geteuid();
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return std::to_string(user);
}
