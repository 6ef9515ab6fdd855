// A slow link of the benchmark's own between a run and the server: a TCP
// proxy on 127.0.0.1 at a free port that forwards every connection to the
// server's unix socket and holds each chunk of bytes for a fixed time in
// each direction before passing it on, in order. A statement that waits for
// its answer then waits twice the delay, as over a link to a server that far
// away; bytes sent one after another go on one after another, as on a
// network (the proxy holds them, it does not slow them down).
//
// (The machine the benchmark runs on may offer no way to delay packets in
// the kernel, such as a network namespace with a delaying queue: the proxy
// needs nothing of the system.)
#pragma once

#include "support/loopback/LoopbackListener.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DelayedLink {
public:
    // Forwards to the unix socket at `serverSocket` (…/.s.PGSQL.5432).
    DelayedLink(std::string serverSocket, std::chrono::milliseconds delay);
    ~DelayedLink();
    DelayedLink(const DelayedLink&) = delete;
    DelayedLink& operator=(const DelayedLink&) = delete;

    int Port() const { return FListener.Port(); }

private:
    void Connect(int client);
    void Forward(int from, int to);

    std::string FServerSocket;
    std::chrono::milliseconds FDelay;
    std::atomic<bool> FStopping{false};
    std::mutex FLock;
    std::vector<int> FSockets;  // of every connection, both sides, closed at the end
    std::vector<std::thread> FThreads;
    LoopbackListener FListener{[this](int client) { Connect(client); }};  // last: it calls Connect at once
};
