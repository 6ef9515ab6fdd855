/*
 * Feeds small scripts to SplitSqlScript and compares the whole returned list, order included, with
 * the statements expected.
 */
#include "demo/SqlScript.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* script;
    // Exact texts: no closing semicolon or leading comment, but inner comments stay; empty when
    // the script holds no statement.
    std::vector<std::string> statements;
};

TEST(SqlScriptTest, SplitsAtSemicolonsOutsideQuotesAndComments)
{
    const SplitCase cases[] = {
        {"Create Table A (x int);\nCreate Table B (y int);\n", {"Create Table A (x int)", "Create Table B (y int)"}},
        {"Select ';', \"a;b\" From [c;d];", {"Select ';', \"a;b\" From [c;d]"}},
        {"-- heading; still a comment\nSelect 1 /* ; */ + 2;", {"Select 1 /* ; */ + 2"}},
        {"Select 1;\n;\n  ;Select 2", {"Select 1", "Select 2"}},
        {"-- nothing but comments;\n/* and blanks; */\n", {}},
        {"Select 'it''s; fine'\nFrom T", {"Select 'it''s; fine'\nFrom T"}},
    };
    // EXPECT_EQ lets later cases run after a mismatch; the streamed script tells which failed.
    for (const SplitCase& c : cases) EXPECT_EQ(SplitSqlScript(c.script), c.statements) << c.script;
}

}  // namespace
