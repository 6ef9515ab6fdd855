// A digest of a table's rows, each row given as one line of text, that does
// not depend on the order the rows come in: the count of the rows and the
// sum, modulo 2^256, of each row's BLAKE2b-256 hash. Two engines that hold
// the same rows give the same digest however each of them orders its rows
// (rows with equal keys, NULLs, trailing blanks), while a row that is
// missing, added, changed or there once too often changes it. It is built
// one row at a time and takes 40 bytes, whatever the table's size.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class RowDigest {
public:
    void add(std::string_view row);

    std::int64_t rows() const { return FRows; }
    // The sum in hexadecimal, for a message.
    std::string hex() const;

    bool operator==(const RowDigest&) const = default;

private:
    std::int64_t FRows = 0;
    std::array<std::uint64_t, 4> FSum{};  // least significant first
};
