// A fingerprint of what a repair leaves in a practice, for telling whether
// two ways of repairing it left the same rows: the six tables the passes
// insert into, every column but the time stamps ("Date Created", "Date
// Modified"), as a multiset of rows (row order and row ids aside), and the
// engine's triggers, which say which columns are Autoinc. A practice on a
// server is digested by the server (ServerPlaceholderDigest.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TableDigest {
    std::string table;
    long long rows = 0;
    std::array<std::uint64_t, 2> sum{};  // the sum of a 128-bit hash of every row

    bool operator==(const TableDigest&) const = default;
};

struct PlaceholderDigest {
    std::vector<TableDigest> tables;
    std::string triggers;  // name and text of every trigger, one per line; on a server, its identity columns

    bool operator==(const PlaceholderDigest&) const = default;
    std::string Describe() const;  // one line per table, for a report of a difference
};

PlaceholderDigest DigestPlaceholderTables(const std::string& dictionaryFile);
