#include "db/postgres/AnswerWait.h"

#include <openssl/ssl.h>

#include <chrono>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <cerrno>
#include <poll.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// How long the server has been silent, and what the observer was told of it.
class Silence {
public:
    explicit Silence(const ServerWaitObserver& observer) : FObserver(observer), FSince(Clock::now()) {}

    // Milliseconds until the silence reaches its next whole second, when the
    // observer may be told again: the longest wait on the socket.
    int UntilNextSecond() const
    {
        const auto silent = Clock::now() - FSince;
        const auto next = std::chrono::floor<std::chrono::seconds>(silent) + std::chrono::seconds(1);
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - silent).count());
    }
    // A wait on the socket went by without a word.
    void Passed()
    {
        const int seconds = static_cast<int>(std::chrono::floor<std::chrono::seconds>(Clock::now() - FSince).count());
        if (seconds < ServerWaitShownSeconds || seconds <= FShown) return;
        FShown = seconds;
        if (FObserver) FObserver(seconds);
    }
    // The server was heard: a silence that was shown is over.
    void Heard()
    {
        FSince = Clock::now();
        if (FShown == 0) return;
        FShown = 0;
        if (FObserver) FObserver(0);
    }

private:
    const ServerWaitObserver& FObserver;
    Clock::time_point FSince;
    int FShown = 0;  // the seconds last told, 0 while nothing was
};

// What came on the socket within `milliseconds`: readable (or closed),
// writable (when `sending`), or nothing.
enum class SocketEvent { Nothing, Readable, Writable, Failed };

SocketEvent WaitOnSocket(int socket, bool sending, int milliseconds)
{
#ifdef _WIN32
    WSAPOLLFD entry{static_cast<SOCKET>(socket), static_cast<SHORT>(POLLRDNORM | (sending ? POLLWRNORM : 0)), 0};
    const int ready = WSAPoll(&entry, 1, milliseconds);
    if (ready < 0) return SocketEvent::Failed;
#else
    pollfd entry{socket, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
    const int ready = poll(&entry, 1, milliseconds);
    if (ready < 0) return errno == EINTR ? SocketEvent::Nothing : SocketEvent::Failed;
#endif
    if (ready == 0) return SocketEvent::Nothing;
    if (entry.revents & POLLNVAL) return SocketEvent::Failed;
    // An error or the server's end of the link is read as input: libpq tells what became of it.
    if (entry.revents & ~POLLOUT) return SocketEvent::Readable;
    return SocketEvent::Writable;
}

// Input TLS has already taken off the socket and not yet handed to libpq:
// the socket may stay quiet while an answer waits there.
bool TlsHoldsInput(PGconn* conn)
{
    if (!PQsslInUse(conn)) return false;
    const auto* tls = static_cast<const SSL*>(PQsslStruct(conn, "OpenSSL"));
    return tls && SSL_pending(tls) > 0;
}

}  // namespace

bool AwaitAnswer(PGconn* conn, const ServerWaitObserver& observer)
{
    if (!PQisBusy(conn)) return true;
    Silence silence(observer);
    for (;;) {
        const int unsent = PQflush(conn);  // 1 while some is left to send
        if (unsent < 0) return false;
        if (!PQisBusy(conn)) break;  // the answer is whole (sending may have read it)
        if (TlsHoldsInput(conn)) {
            if (PQconsumeInput(conn) != 1) return false;
            continue;
        }
        if (PQsocket(conn) < 0) return false;
        switch (WaitOnSocket(PQsocket(conn), unsent == 1, silence.UntilNextSecond())) {
        case SocketEvent::Nothing: silence.Passed(); continue;
        case SocketEvent::Failed: return false;
        case SocketEvent::Readable:
            if (PQconsumeInput(conn) != 1) return false;
            break;
        case SocketEvent::Writable: break;
        }
        silence.Heard();
    }
    silence.Heard();
    return true;
}
