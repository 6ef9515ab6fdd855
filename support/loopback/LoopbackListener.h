// What the proxies of the tests and the benchmark share: a socket listening
// on 127.0.0.1 at a port free when it starts, a thread that hands each
// connection it accepts to the owner, and sending a buffer whole (Linux).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

class LoopbackListener {
public:
    // `accepted` gets each connection's socket, on the listener's thread.
    explicit LoopbackListener(std::function<void(int client)> accepted);
    // Stops accepting; the connections accepted are their owner's.
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Port() const { return FPort; }

private:
    void Accept();

    std::function<void(int)> FAccepted;
    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStopping{false};
    std::thread FAcceptor;
};

// Sends all of `size` bytes; false when the socket failed first.
bool SendAll(int socket, const char* data, std::size_t size);
