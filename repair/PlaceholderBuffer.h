// Holds back the placeholders of the pass under way and hands them to the
// front end only once the pass has committed: a pass that fails leaves no
// placeholder behind, so none is reported.
//
// A pass may insert hundreds of thousands of placeholders, so they are held
// compactly: their texts back to back, each after its length, in blocks that
// never need copying as the buffer grows.
#pragma once

#include "repair/ForwardingFrontEnd.h"

#include <cstddef>
#include <deque>
#include <string_view>

class PlaceholderBuffer : public ForwardingFrontEnd {
public:
    explicit PlaceholderBuffer(RepairFrontEnd& frontEnd) : ForwardingFrontEnd(frontEnd) {}

    void PlaceholderInserted(const Placeholder& placeholder) override;

    // Hands every placeholder held to the front end, in the order they came, and forgets them.
    void Release();

private:
    void PutLength(std::size_t length);
    void PutText(std::string_view text);

    // Per placeholder: the number of keys, the table, each key.
    std::deque<char> FPending;
};
