// A log socket of a test's own: a datagram socket bound in a folder of its
// own, as /dev/log is, which the programs and windows under test write their
// system log entries to when TOLVANE_LOG_SOCKET names it. Linux only.
#pragma once

#include "tests/support/TempDir.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

class LogSocket {
public:
    LogSocket() : FDescriptor(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, Path().c_str(), sizeof address.sun_path - 1);
        if (bind(FDescriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot bind " << Path();
    }
    ~LogSocket() { close(FDescriptor); }
    std::string Path() const { return FFolder.file("log"); }

    // The next entry, if one came; a program that has ended has sent all of its entries.
    std::optional<std::string> Next() const
    {
        char buffer[65536];
        const ssize_t got = recv(FDescriptor, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0) return std::nullopt;
        return std::string(buffer, static_cast<std::size_t>(got));
    }

    // Discards the entries that came.
    void Drain() const
    {
        while (Next()) {}
    }

private:
    TempDir FFolder;
    int FDescriptor;
};
