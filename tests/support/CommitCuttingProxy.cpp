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

int Listen(int& port)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the proxy cannot listen");
    port = ntohs(address.sin_port);
    return listener;
}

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

bool SendAll(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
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
        const std::size_t header = FStarted ? 5 : 4;
        if (FPending.size() < header) return {};
        const std::size_t length = BigEndian(FPending, header - 4) + (FStarted ? 1 : 0);
        if (FPending.size() < length) return {};
        std::string message = FPending.substr(0, length);
        FPending.erase(0, length);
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
    if (message.size() < 11 || message[0] != 'Q') return false;
    std::string text = message.substr(5, 6);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text == "COMMIT";
}

}  // namespace

CommitCuttingProxy::CommitCuttingProxy(int serverPort, Mode mode) : FServerPort(serverPort), FMode(mode)
{
    FListener = Listen(FPort);
    FAcceptor = std::thread([this] { Accept(); });
}

CommitCuttingProxy::~CommitCuttingProxy()
{
    FStopping = true;
    shutdown(FListener, SHUT_RDWR);
    close(FListener);
    FAcceptor.join();
    for (std::thread& thread : FThreads) thread.join();
    for (int server : FLeftOpen) close(server);
}

void CommitCuttingProxy::Accept()
{
    while (!FStopping) {
        const int client = accept(FListener, nullptr, nullptr);
        if (client < 0) return;
        if (FCut && FMode == Mode::LoseTheCommitAndServer) {
            close(client);
            continue;
        }
        std::lock_guard<std::mutex> lock(FLock);
        FThreads.emplace_back([this, client] { Forward(client); });
    }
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
