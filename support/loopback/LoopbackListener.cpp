/*
 * Opens a listening TCP socket on the loopback address and runs one thread that passes each
 * accepted connection to the owner's callback, until the destructor shuts the socket down and
 * joins the thread.
 */
#include "support/loopback/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

LoopbackListener::LoopbackListener(std::function<void(int client)> accepted) : FAccepted(std::move(accepted))
{
    FListener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0, so bind picks a free port, and getsockname writes that port into
    // address.
    if (FListener < 0 || bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(FListener, 16) != 0 || getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (FListener >= 0) close(FListener);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    FPort = ntohs(address.sin_port);
    FAcceptor = std::thread([this] { Accept(); });
}

LoopbackListener::~LoopbackListener()
{
    FStopping = true;
    // Wakes the thread blocked in accept; close alone need not, and join would then wait forever.
    shutdown(FListener, SHUT_RDWR);
    close(FListener);
    FAcceptor.join();
}

void LoopbackListener::Accept()
{
    while (!FStopping) {
        const int client = accept(FListener, nullptr, nullptr);
        if (client < 0) return;
        FAccepted(client);
    }
}

bool SendAll(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        // send may take only a part: of 10 bytes with 4 sent, the next round sends the other 6.
        const ssize_t sent = send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}
