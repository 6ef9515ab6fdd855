/*
 * Checks two text helpers against tables of inputs: one closes a message with a full stop where
 * its last byte calls for it, the other closes a sentence and joins the next one to it.
 */
#include "db/ErrorText.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorText, AddsAFullStopOnlyAfterALastByteThatSortsAfterTheFullStop)
{
    // The hyphen (0x2D) and the slash (0x2F) are the direct neighbours of the full stop (0x2E), so
    // these two rows pin the boundary. An empty message stays empty.
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"MWDBLIST: Field 'Data Path' not found", "MWDBLIST: Field 'Data Path' not found."},
        {"Must specify connection string before getting a server connection.",
         "Must specify connection string before getting a server connection."},
        {"ends in a space ", "ends in a space "},
        {"(in brackets)", "(in brackets)"},
        {"ends in a comma,", "ends in a comma,"},
        {"ends in a hyphen-", "ends in a hyphen-"},
        {"ends in a slash/", "ends in a slash/."},
        {"ends in a digit 7", "ends in a digit 7."},
        {"ends in a quote'", "ends in a quote'"},  // "'" sorts before "."
        {"caf\xc3\xa9", "caf\xc3\xa9."},           // bytes above 127 sort after "."
    };
    for (const auto& c : cases) EXPECT_EQ(WithFullStop(c.message), c.shown) << c.message;
}

TEST(ErrorText, EachSentenceOfAMessageEndsOnceAndTheLastIsLeftToTheRule)
{
    // An empty first part leaves no leading blank. A closing bracket gets its full stop here,
    // though WithFullStop leaves "(in brackets)" as it is.
    const struct {
        const char* first;
        const char* joined;  // with "Next"
    } cases[] = {
        {"", "Next"},
        {"Connection refused", "Connection refused. Next"},
        {"Is the server running?", "Is the server running? Next"},
        {"Stop!", "Stop! Next"},
        {"Done.", "Done. Next"},
        {"Connection refused (0x0000274D/10061)", "Connection refused (0x0000274D/10061). Next"},
        {"for user \"user\"", "for user \"user\". Next"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithNextSentence(c.first, "Next"), c.joined) << c.first;
}

}  // namespace
