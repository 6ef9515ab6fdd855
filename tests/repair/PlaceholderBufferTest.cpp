// The placeholders a pass holds back reach the front end unchanged and in
// order, only when released: keys empty, short and long, and many of them.
#include "repair/PlaceholderBuffer.h"
#include "tests/repair/RepairFixture.h"

#include <gtest/gtest.h>

namespace {

bool operator==(const Placeholder& a, const Placeholder& b) { return a.table == b.table && a.keys == b.keys; }

TEST(PlaceholderBuffer, HandsOverEveryPlaceholderUnchangedOnlyWhenReleased)
{
    std::vector<Placeholder> held = {
        {"MWPAT", {""}},
        {"MWCLA", {"300", "ZZZ999", "44"}},
        {"MWPRO", {std::string(300, 'x') + "\t\n" + std::string(20000, 'y')}},
        {"", {}},
    };
    for (int i = 0; i < 5000; ++i) held.push_back({"MWCAS", {std::to_string(i), "CHART" + std::to_string(i)}});

    RecordingFrontEnd frontEnd;
    PlaceholderBuffer buffer(frontEnd);
    for (const Placeholder& placeholder : held) buffer.PlaceholderInserted(placeholder);
    EXPECT_TRUE(frontEnd.placeholders.empty());

    buffer.Release();
    ASSERT_EQ(frontEnd.placeholders.size(), held.size());
    for (std::size_t i = 0; i < held.size(); ++i)
        ASSERT_TRUE(frontEnd.placeholders[i] == held[i]) << "placeholder " << i;

    buffer.Release();  // nothing held any more
    EXPECT_EQ(frontEnd.placeholders.size(), held.size());
}

}  // namespace
