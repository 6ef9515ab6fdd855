// Errors in the windows' handlers are shown by the handlers themselves and
// never pass through the framework's code. An error that passes leaves the
// framework's own cleanup undone (a guard, a copy of the mouse event), which
// the sanitizer round reports as leaks and ends with an abort; and it
// reaches the application object's last resort, whose critical message
// fails any window test (main.cpp).
#include "tests/ui/ChooserErrors.h"

#include <gtest/gtest.h>

namespace {

TEST(HandlerErrors, RepeatedErrorsInEveryPickAreEachShownOnceAndTheChooserGoesOn)
{
    Program program;
    CreateListWithoutDataPath(program);
    const int kRounds = 3;
    std::vector<PickWay> ways;
    for (int round = 0; round < kRounds; ++round) ways.insert(ways.end(), std::begin(kPickWays), std::end(kPickWays));
    const std::size_t picks = ways.size();
    std::vector<std::string> shown(picks);
    UserScript script;
    PickEachWayThenExit(script, program, ways, shown);
    EXPECT_EQ(program.Run(script), Ending::ProgramEnded);
    EXPECT_EQ(shown, std::vector<std::string>(picks, "MWDBLIST: Field 'Data Path' not found."));
}

}  // namespace
