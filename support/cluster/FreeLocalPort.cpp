#include "support/cluster/ThrowawayCluster.h"

#include <stdexcept>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using Socket = SOCKET;
using AddressLength = int;
const Socket NoSocket = INVALID_SOCKET;
void CloseSocket(Socket socket) { closesocket(socket); }

// Winsock wants to be started before any use, and ended after.
struct SocketLibrary {
    SocketLibrary()
    {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("No free port on 127.0.0.1");
    }
    ~SocketLibrary() { WSACleanup(); }
};
#else
using Socket = int;
using AddressLength = socklen_t;
const Socket NoSocket = -1;
void CloseSocket(Socket socket) { close(socket); }
struct SocketLibrary {
    SocketLibrary() {}  // nothing to start
};
#endif

}  // namespace

// The system chooses a free port for a socket bound to port 0.
int FreeLocalPort()
{
    // Declared first so that it outlives the probe, which Winsock must still be running to close.
    const SocketLibrary library;
    const Socket probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    AddressLength size = sizeof address;
    // getsockname overwrites the 0 in `address` with the chosen port.
    const bool found = probe != NoSocket && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    if (probe != NoSocket) CloseSocket(probe);
    if (!found) throw std::runtime_error("No free port on 127.0.0.1");
    return ntohs(address.sin_port);
}
