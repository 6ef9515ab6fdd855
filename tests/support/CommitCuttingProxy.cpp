/*
 * Relays bytes between a client and the PostgreSQL server, one thread per accepted connection,
 * until a chosen message calls for the link to break. Accepted starts a thread running Forward,
 * which passes server bytes on as they come but cuts client bytes into whole messages with
 * ClientMessages, so that each can be judged before it is sent. FCut is shared by the connections,
 * so once one has been cut the others are only relayed. FLock guards the thread list and the
 * server sockets kept open, both of which the destructor clears up.
 */
#include "tests/support/CommitCuttingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

int ConnectTo(int port)
{
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(server);
        return -1;
    }
    return server;
}

std::uint32_t BigEndian(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// What the program sends, cut into the protocol's messages: first the
// untyped start-up packets (a TLS or GSS request, then the start-up
// message), then messages of a type byte and a length.
class ClientMessages {
public:
    void Add(const char* data, std::size_t size) { FPending.append(data, size); }

    // The next whole message, or the empty text while it is incomplete.
    std::string Next()
    {
        // The length field counts itself but not the type byte, hence the extra 1 once started. A
        // COMMIT query is 'Q', a length of 11 (4 + 6 letters + the closing zero) and its text, 12
        // bytes in all.
        const std::size_t header = FStarted ? 5 : 4;
        if (FPending.size() < header) return {};
        const std::size_t length = BigEndian(FPending, header - 4) + (FStarted ? 1 : 0);
        if (FPending.size() < length) return {};
        std::string message = FPending.substr(0, length);
        FPending.erase(0, length);
        // Only the start-up message carries this version number; after a TLS or GSS request the
        // next packet is still read as untyped.
        if (!FStarted && length >= 8 && BigEndian(message, 4) == 196608) FStarted = true;  // protocol 3.0
        return message;
    }

    bool Started() const { return FStarted; }

private:
    std::string FPending;
    bool FStarted = false;
};

bool IsCommit(const std::string& message)
{
    // The text starts after the type byte and the length, at 5, so 11 bytes are the least that can
    // hold the word. Only the first six letters are compared, in either case: "commit work" counts
    // too.
    if (message.size() < 11 || message[0] != 'Q') return false;
    std::string text = message.substr(5, 6);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text == "COMMIT";
}

}  // namespace

CommitCuttingProxy::CommitCuttingProxy(int serverPort, Mode mode) : FServerPort(serverPort), FMode(mode) {}

CommitCuttingProxy::~CommitCuttingProxy()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStopping = true;  // no connection is taken from now on
    }
    // Joined without the lock, because a Forward that is ending may need it to store its server
    // socket. FStopping, set under the lock, keeps Accepted from changing FThreads meanwhile.
    for (std::thread& thread : FThreads) thread.join();
    for (int server : FLeftOpen) close(server);
}

void CommitCuttingProxy::Accepted(int client)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (FStopping || (FCut && FMode == Mode::LoseTheCommitAndServer)) {
        close(client);
        return;
    }
    FThreads.emplace_back([this, client] { Forward(client); });
}

void CommitCuttingProxy::Forward(int client)
{
    const int server = ConnectTo(FServerPort);
    if (server < 0) {
        close(client);
        return;
    }
    ClientMessages messages;
    bool keepServerOpen = false;
    std::size_t copied = 0;  // bytes of COPY rows passed on
    pollfd sides[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[65536];
    for (bool open = true; open && !FStopping;) {
        // The 100 ms limit lets an idle connection notice FStopping, so the destructor's join does
        // not hang.
        if (poll(sides, 2, 100) <= 0) continue;
        if (sides[1].revents) {
            const ssize_t got = recv(server, buffer, sizeof buffer, 0);
            open = got > 0 && SendAll(client, buffer, static_cast<std::size_t>(got));
        }
        if (open && sides[0].revents) {
            const ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            messages.Add(buffer, static_cast<std::size_t>(got));
            for (std::string message = messages.Next(); open && !message.empty(); message = messages.Next()) {
                // The count covers whole messages, type byte and length included, and the one that
                // takes it past the limit is not sent on.
                if (!FCut && FMode == Mode::CutTheCopy && message[0] == 'd' &&
                    (copied += message.size()) > CopyCutBytes) {
                    FCut = true;
                    open = false;
                } else if (!FCut && FMode != Mode::CutTheCopy && IsCommit(message)) {
                    FCut = true;
                    if (FMode == Mode::LoseTheAnswer) {
                        SendAll(server, message.data(), message.size());
                        usleep(300000);  // the server commits; its answer is never passed on
                    } else {
                        // The server sees no disconnect, so the session stays in its open
                        // transaction until the destructor closes the socket.
                        keepServerOpen = true;
                    }
                    open = false;
                } else {
                    open = SendAll(server, message.data(), message.size());
                }
            }
        }
    }
    close(client);
    if (keepServerOpen) {
        std::lock_guard<std::mutex> lock(FLock);
        FLeftOpen.push_back(server);
    } else {
        close(server);
    }
}
