// Starting and stopping a cluster: the server's own programs, run as the
// postgres user, watched over by a process of their own. Linux only; a
// Windows test program uses a cluster started on Linux
// (ClusterProcessWindows.cpp).
#include "support/cluster/ThrowawayCluster.h"

#include <libpq-fe.h>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

// Passed to posix_spawn so that the programs started here inherit this program's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* const DefaultServerPrograms = "/usr/lib/postgresql/15/bin";
const char* const ServerAccount = "postgres";

// A variable that is set but empty counts as unset: "initdb" then gives
// /usr/lib/postgresql/15/bin/initdb.
std::string ServerProgram(const std::string& name)
{
    const char* folder = std::getenv("TOLVANE_PG_BINDIR");
    return std::string(folder && *folder ? folder : DefaultServerPrograms) + "/" + name;
}

bool RunningAsRoot() { return geteuid() == 0; }

// The command as the account that runs the server: as root, through runuser.
std::vector<std::string> AsServerAccount(std::vector<std::string> command)
{
    // PostgreSQL refuses to run as root; any other user runs the server under their own account.
    if (!RunningAsRoot()) return command;
    // The "--" ends runuser's own options, so that a following "-D" reaches the server program.
    std::vector<std::string> wrapped = {"/usr/sbin/runuser", "-u", ServerAccount, "--"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

// Starts `command` with its input from `input` (or /dev/null) and its output
// appended to `log`; returns its process id.
pid_t Spawn(const std::vector<std::string>& command, const std::string& log, int input = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        // The copy on descriptor 0 stays open in the child even when `input` itself is marked
        // close-on-exec.
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in order: descriptor 1 must already be the log when 2 is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Does no PATH search, so command[0] must be a path. The caller has to wait for the returned
    // process.
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("Cannot start " + command[0]);
    return pid;
}

void Run(const std::vector<std::string>& command, const std::string& log)
{
    pid_t pid = Spawn(command, log);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal counts as failed too. The log is appended to, so the text may
    // begin with the output of earlier commands.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const std::string& word : command) line += word + " ";
        throw std::runtime_error("Failed: " + line + "\n" + ClusterFileText(log));
    }
}

// Sixteen random bytes as hexadecimal digits.
std::string RandomPassword()
{
    std::ifstream random("/dev/urandom", std::ios::binary);
    unsigned char bytes[16] = {};
    if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes)) throw std::runtime_error("No random bytes");
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Each byte gives two digits, high half first: 0xa3 becomes "a3", so the password has 32
    // characters.
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

void Append(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::app);
    out << text;
}

void Replace(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

void GiveToServerAccount(const fs::path& path)
{
    // As root, the folder from mkdtemp belongs to root with mode 0700, and the postgres user could
    // not enter it.
    if (!RunningAsRoot()) return;
    const passwd* account = getpwnam(ServerAccount);
    if (!account || chown(path.c_str(), account->pw_uid, account->pw_gid) != 0) {
        throw std::runtime_error("Cannot give " + path.string() + " to the postgres user");
    }
}

}  // namespace

ClusterAddress StartCluster(const std::string& folder, const std::string& settings)
{
    const fs::path root = folder;
    GiveToServerAccount(root);
    ClusterAddress address{root.string(), (root / "data").string(), FreeLocalPort(), {}};
    const std::string log = (root / "setup.log").string();
    const std::string& data = address.dataFolder;

    // The superuser is named postgres whichever account runs this, so the later commands can rely
    // on that name.
    Run(AsServerAccount({ServerProgram("initdb"), "-D", data, "-U", "postgres", "-A", "trust", "-E", "UTF8",
                         "--locale=C", "--no-sync", "--no-instructions"}),
        log);
    // Run as the server's account so that it owns the key; the server rejects a key file owned by
    // another ordinary user.
    Run(AsServerAccount({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=localhost", "-keyout",
                         data + "/server.key", "-out", data + "/server.crt"}),
        log);
    // The server does not start with a key that others can read, so this comes before pg_ctl.
    chmod((data + "/server.key").c_str(), 0600);
    // Replaced, not appended to: the first matching line decides, and the lines initdb wrote would
    // let TCP connections in without a password.
    Replace(data + "/pg_hba.conf", "local all all trust\n"
                                   "host all all 127.0.0.1/32 scram-sha-256\n");
    // Appended, because the last value of a setting wins; the caller's settings come last and so
    // override these. Flushing to disk is off since the data need not survive a crash.
    Append(data + "/postgresql.conf", "listen_addresses = '127.0.0.1'\n"
                                      "port = " +
                                          std::to_string(address.port) +
                                          "\n"
                                          "unix_socket_directories = '" +
                                          address.socketFolder +
                                          "'\n"
                                          "ssl = on\n"
                                          "fsync = off\n"
                                          "synchronous_commit = off\n"
                                          "full_page_writes = off\n"
                                          "max_connections = 60\n" +
                                          settings);
    // Waits up to 60 seconds for the server to accept connections, which the role statements below
    // need.
    Run(AsServerAccount(
            {ServerProgram("pg_ctl"), "-D", data, "-l", (root / "server.log").string(), "-w", "-t", "60", "start"}),
        log);
    // The superuser gets a password of this cluster's own, for programs that
    // cannot reach the unix socket (a Windows test program under Wine).
    address.superuserPassword = RandomPassword();
    ThrowawayCluster superuser(address);
    // The password goes between quotes unescaped, which works because RandomPassword yields only
    // hexadecimal digits.
    superuser.RunAsSuperuser("ALTER ROLE postgres PASSWORD '" + address.superuserPassword + "'");
    superuser.RunAsSuperuser(std::string("CREATE ROLE \"") + ThrowawayCluster::UserName + "\" LOGIN PASSWORD '" +
                             ThrowawayCluster::UserPassword + "'");
    return address;
}

// An immediate stop skips the final checkpoint. The folder stays, and Run throws if pg_ctl finds
// no server to stop.
void StopCluster(const ClusterAddress& address)
{
    Run(AsServerAccount({ServerProgram("pg_ctl"), "-D", address.dataFolder, "-m", "immediate", "-w", "stop"}),
        address.socketFolder + "/stop.log");
}

std::string MakeClusterFolder()
{
    std::string folder = (fs::temp_directory_path() / "tolvane-cluster-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so it needs the string's own
    // buffer.
    if (!mkdtemp(folder.data())) throw std::runtime_error("Cannot make a folder for the cluster");
    return folder;
}

ThrowawayCluster::ThrowawayCluster(const std::string& settings)
{
    const std::string folder = MakeClusterFolder();
    try {
        FAddress = StartCluster(folder, settings);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the folder is removed here. The
        // error code keeps a failed removal from replacing the original exception.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        throw;
    }

    // From here on the watchdog stops the cluster when this program's end of
    // the pipe closes: in the destructor, or when the program dies.
    int ends[2];
    // Close-on-exec keeps the writing end out of the watchdog; if it held a copy, its read would
    // never see the pipe close.
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("No pipe for the cluster's watchdog");
    // Nothing is ever written to the pipe, so the read returns only at its end.
    std::string stop = "read ignored; ";
    for (const std::string& word :
         AsServerAccount({ServerProgram("pg_ctl"), "-D", FAddress.dataFolder, "-m", "immediate", "-w", "stop"})) {
        // Each word is single-quoted for the shell, so none may contain a single quote.
        stop += "'" + word + "' ";
    }
    // The semicolon lets the folder be removed even when the stop fails.
    stop += "; rm -rf '" + FAddress.socketFolder + "'";
    FWatchdog = Spawn({"/bin/sh", "-c", stop}, FAddress.socketFolder + "/watchdog.log", ends[0]);
    close(ends[0]);
    FWatchdogPipe = ends[1];
}

ThrowawayCluster::~ThrowawayCluster()
{
    if (FWatchdogPipe >= 0) {
        // Must come before the wait, since the watchdog acts only once the pipe closes. After the
        // wait its shell has finished, the removal included.
        close(FWatchdogPipe);
        int status = 0;
        waitpid(FWatchdog, &status, 0);
    }
}

void ThrowawayCluster::RunClientProgram(const std::string& program, const std::vector<std::string>& arguments) const
{
    // A host that begins with a slash is a socket folder, where pg_hba.conf trusts local users, so
    // no password or runuser is needed.
    std::vector<std::string> command = {
        ServerProgram(program), "-h", FAddress.socketFolder, "-p", std::to_string(FAddress.port), "-U", "postgres"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    Run(command, FAddress.socketFolder + "/" + program + ".log");
}

std::string ThrowawayCluster::ProgramTag() { return std::to_string(getpid()); }
