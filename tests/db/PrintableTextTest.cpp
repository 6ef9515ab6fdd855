// A value from a file or a database quoted in a message: safe to print.
#include "db/PrintableText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct ShownCase {
    std::string text;
    std::string shown;
};

TEST(PrintableTextTest, AValueInAMessageCannotTouchTheTerminal)
{
    const std::string longest(ShownValueBytes, 'a');
    const ShownCase cases[] = {
        {"main_street", "main_street"},
        {"Zoë 東京 🦷", "Zoë 東京 🦷"},
        {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"},
        {"a\tb\r\nc\\d", "a\\tb\\r\\nc\\\\d"},
        {"nul\0byte"s, "nul\\x00byte"},
        {"\x7f", "\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},  // a C1 control character (CSI)
        {"\x9b"
         "31m",
         "\\x9b31m"},                         // the same as one byte: no UTF-8
        {"\xc3(", "\\xc3("},                  // a broken sequence
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},  // an overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
        {longest, longest},
        {longest + "b", longest + "... (" + std::to_string(ShownValueBytes + 1) + " bytes)"},
        // An escape is never cut in two.
        {std::string(ShownValueBytes - 1, 'a') + "\x1b", std::string(ShownValueBytes - 1, 'a') + "... (80 bytes)"},
        {std::string(20 << 20, 'x'), std::string(ShownValueBytes, 'x') + "... (20971520 bytes)"},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ShownValue(c.text), c.shown);
    }
}

TEST(PrintableTextTest, AWholeTextKeepsEveryByteEscapedAsAValueIs)
{
    const std::string longest(ShownValueBytes, 'a');
    const ShownCase cases[] = {
        {"Zo\xc3\xab \x1b[2J\x07\t", "Zo\xc3\xab \\x1b[2J\\x07\\t"},
        {"Zoë\x1b]0;title\x07\r\n\xc3(", "Zoë\\x1b]0;title\\x07\\r\\n\\xc3("},
        {longest + "\x1b", longest + "\\x1b"},
        {std::string(20 << 20, 'x'), std::string(20 << 20, 'x')},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(ShownValue(c.shown));
        EXPECT_EQ(ShownText(c.text), c.shown);
    }
}

}  // namespace
