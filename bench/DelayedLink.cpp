#include "bench/DelayedLink.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

int ConnectTo(const std::string& path)
{
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (server < 0 || path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(server);
        return -1;
    }
    return server;
}

// Bytes read, and when they may go on.
struct HeldChunk {
    Clock::time_point due;
    std::string bytes;
};

// How long poll may wait: until the first chunk held is due, or for more bytes.
int PollTimeout(const std::deque<HeldChunk>& held)
{
    if (held.empty()) return 200;  // now and then, to notice the end
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(held.front().due - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

DelayedLink::DelayedLink(std::string serverSocket, std::chrono::milliseconds delay)
    : FServerSocket(std::move(serverSocket)), FDelay(delay)
{
}

DelayedLink::~DelayedLink()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FStopping = true;  // no connection is taken from now on
        for (int socket : FSockets) shutdown(socket, SHUT_RDWR);
    }
    for (std::thread& thread : FThreads) thread.join();
    for (int socket : FSockets) close(socket);
}

void DelayedLink::Connect(int client)
{
    const int server = ConnectTo(FServerSocket);
    if (server < 0) {
        close(client);
        return;
    }
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard<std::mutex> guard(FLock);
    if (FStopping) {
        close(client);
        close(server);
        return;
    }
    FSockets.push_back(client);
    FSockets.push_back(server);
    FThreads.emplace_back([this, client, server] { Forward(client, server); });
    FThreads.emplace_back([this, client, server] { Forward(server, client); });
}

// One direction: reads what comes, holds each chunk for the delay, then
// passes it on; at the end of what comes, passes on what is held and ends
// that direction.
void DelayedLink::Forward(int from, int to)
{
    std::deque<HeldChunk> held;
    bool open = true;
    while (!FStopping && (open || !held.empty())) {
        pollfd wait{from, POLLIN, 0};
        const int ready = poll(&wait, open ? 1 : 0, PollTimeout(held));
        if (ready < 0) break;
        if (ready > 0) {
            char buffer[65536];
            const ssize_t got = recv(from, buffer, sizeof buffer, 0);
            if (got > 0) {
                held.push_back({Clock::now() + FDelay, std::string(buffer, static_cast<std::size_t>(got))});
            } else {
                open = false;
            }
        }
        while (!held.empty() && held.front().due <= Clock::now()) {
            if (!SendAll(to, held.front().bytes.data(), held.front().bytes.size())) return;
            held.pop_front();
        }
    }
    shutdown(to, SHUT_WR);
}
