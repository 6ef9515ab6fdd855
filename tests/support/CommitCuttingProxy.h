// A TCP proxy of the test's own between a program and a PostgreSQL server,
// which loses a COMMIT or its answer as a broken link would, or breaks the
// link in the middle of a COPY. It listens on 127.0.0.1 at a free port and
// forwards every connection to the server's port, reading what the program
// sends (plain text: connect with sslmode disable). At the first COMMIT a
// program sends as a simple query (or, cutting a copy, once it has sent
// CopyCutBytes of a COPY's rows), it acts as its Mode says; every connection
// made after that is forwarded as usual, unless the mode refuses them.
#pragma once

#include "support/loopback/LoopbackListener.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CommitCuttingProxy {
public:
    enum class Mode {
        LoseTheAnswer,           // the server gets the COMMIT; the program's link breaks before the answer
        LoseTheCommit,           // the server never gets it, its session left open; the program's link breaks
        LoseTheCommitAndServer,  // the same, and no later connection gets through
        CutTheCopy,              // the link breaks (both sides closed) in the middle of the rows of a COPY
    };
    // The bytes of a COPY's rows (CopyData messages, of all the copies of the
    // connection) that get through before CutTheCopy breaks the link.
    static constexpr std::size_t CopyCutBytes = 1024 * 1024;

    CommitCuttingProxy(int serverPort, Mode mode);
    ~CommitCuttingProxy();
    CommitCuttingProxy(const CommitCuttingProxy&) = delete;
    CommitCuttingProxy& operator=(const CommitCuttingProxy&) = delete;

    int Port() const { return FListener.Port(); }
    // Whether a COMMIT was met and handled as the mode says.
    bool Cut() const { return FCut; }

private:
    void Accepted(int client);
    void Forward(int client);

    int FServerPort;
    Mode FMode;
    std::atomic<bool> FStopping{false};
    std::atomic<bool> FCut{false};
    std::mutex FLock;
    std::vector<int> FLeftOpen;  // server sides kept open after a lost COMMIT
    std::vector<std::thread> FThreads;
    LoopbackListener FListener{[this](int client) { Accepted(client); }};  // last: it calls Accepted at once
};
