/*
 * Adds each row's hash into a 256-bit sum of four 64-bit words, carrying from word to word.
 */
#include "db/RowDigest.h"

#include <sodium.h>

void RowDigest::add(std::string_view row)
{
    unsigned char hash[32];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(row.data()), row.size(), nullptr, 0);
    unsigned carry = 0;
    for (std::size_t word = 0; word < FSum.size(); ++word) {
        std::uint64_t part = 0;
        for (std::size_t byte = 0; byte < 8; ++byte) part |= std::uint64_t{hash[word * 8 + byte]} << (8 * byte);
        const std::uint64_t sum = FSum[word] + part;
        // Unsigned addition wraps, so a sum below its addend has overflowed. Such a sum is at most
        // 2^64 - 2, so adding the carry cannot wrap it again.
        const unsigned overflow = sum < part ? 1 : 0;
        FSum[word] = sum + carry;
        carry = overflow | (FSum[word] < sum ? 1 : 0);
    }
    ++FRows;
}

std::string RowDigest::hex() const
{
    const char* const digits = "0123456789abcdef";
    std::string text;
    for (std::size_t word = FSum.size(); word-- > 0;)
        for (int shift = 60; shift >= 0; shift -= 4) text += digits[(FSum[word] >> shift) & 0xF];
    return text;
}
