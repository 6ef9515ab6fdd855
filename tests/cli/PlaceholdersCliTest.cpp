// tolvane-cli placeholders on either engine, as the office's IT person runs
// it after a fix: one line per placeholder still waiting (its fix --list
// line, then the date it was inserted and the rows that name it), or the
// JSON document; a placeholder the office has filled in drops off the list.
#include "tests/cli/CliRunner.h"
#include "tests/repair/RepairFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace {

// Runs the placeholders command against a practice seeded with orphans, on each engine, and
// compares its output with what fix --list printed and with the JSON form. The fixture adds the
// orphans before each test; a test then runs fix, which turns them into placeholders, and only
// after that has placeholders anything to list. The last test needs several practices, so it
// leaves the fixture aside and builds a demo root of its own.
class PlaceholdersCli : public BothEngines {
protected:
    void SetUp() override { AddOrphansOfEveryKind(practice); }

    // The dictionary option goes between command and more. The sql command takes the dictionary as
    // a plain argument instead, so tests call cli.Run directly for it.
    ProcessOutcome Run(const QStringList& command, const QStringList& more = {}) const
    {
        return cli.Run(command + QStringList{"--dictionary", QString::fromStdString(practice.DictionaryPath())} + more);
    }

    // GetParam() already works in a member initializer, because gtest sets the parameter before it
    // constructs the fixture.
    PracticeDatabase practice{GetParam()};
    Cli cli;
};
RUN_ON_BOTH_ENGINES(PlaceholdersCli);

// The lines that name a placeholder (a table, a tab, ...), sorted.
std::vector<std::string> PlaceholderLines(const std::string& out)
{
    std::vector<std::string> lines;
    // The tab must stand at index 5, right after a five-letter table name, so other lines of the
    // fix output are dropped.
    for (const std::string& line : Lines(out))
        if (line.rfind("MW", 0) == 0 && line.find('\t') == 5) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A line with its last four fields (date, transactions, cases, claims) cut off.
std::string ListLine(const std::string& line)
{
    std::size_t end = line.size();
    // Searching from end - 1 steps past the tab just found, so empty fields count too:
    // "MWCAS\t8\tNOCHART\t\t1\t\t1" is cut at indexes 19, 18, 16 and 15, leaving
    // "MWCAS\t8\tNOCHART". The line must hold at least four tabs; with fewer, rfind gives npos and
    // the next search starts over from the end.
    for (int field = 0; field < 4; ++field) end = line.rfind('\t', end - 1);
    return line.substr(0, end);
}

TEST_P(PlaceholdersCli, AfterAFixListsEachPlaceholderWithItsDateAndTheRowsThatNameIt)
{
    // Orphans alone are not placeholders: before the fix the command succeeds and prints nothing.
    const ProcessOutcome before = Run({"placeholders"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    EXPECT_EQ(before.out, "");

    const ProcessOutcome fix = Run({"fix", "--all", "--list"});
    ASSERT_EQ(fix.exitCode, 0) << fix.err;
    const ProcessOutcome after = Run({"placeholders"});
    ASSERT_EQ(after.exitCode, 0) << after.err;

    const std::vector<std::string> lines = Lines(after.out);
    std::vector<std::string> listLines;
    for (const std::string& line : lines) listLines.push_back(ListLine(line));
    std::sort(listLines.begin(), listLines.end());
    // Both sides are sorted, so order is ignored, but a missing, extra or repeated line still
    // fails.
    EXPECT_EQ(listLines, PlaceholderLines(fix.out)) << "each placeholder as fix --list printed it";
    // A count of none is an empty field, not 0: GONE has no date and no transactions, then 1 case
    // and 1 claim.
    for (const char* expected :
         {"MWCAS\t8\tNOCHART\t\t1\t\t1", "MWPAT\tAAA001\t\t2\t1\t1", "MWPRO\tLOST1\t\t2\t\t", "MWINS\tGONE\t\t\t1\t1"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << " in\n" << after.out;
    // This line carries a date, so it is found by its keys and then matched whole against a
    // pattern.
    const auto claim = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("MWCLA\t50\tAAA001\t1\t", 0) == 0;
    });
    ASSERT_NE(claim, lines.end()) << after.out;
    EXPECT_TRUE(
        std::regex_match(*claim, std::regex("MWCLA\t50\tAAA001\t1\t[0-9]{4}-[0-9]{2}-[0-9]{2} 00:00:00\t2\t\t")))
        << *claim;

    const ProcessOutcome json = Run({"placeholders"}, {"--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    // QJsonObject returns its keys sorted, so the expected list must be alphabetical.
    EXPECT_EQ(document.keys(), (QStringList{"dictionary", "engine", "error", "location", "placeholders", "practice"}));
    EXPECT_EQ(document["engine"].toString(), GetParam() == PracticeEngine::Local ? "local" : "server");
    const QJsonArray placeholders = document["placeholders"].toArray();
    ASSERT_EQ(placeholders.size(), static_cast<qsizetype>(lines.size()));
    const QJsonObject first = placeholders.first().toObject();  // the cases' come first
    // The same row as the MWCAS text line above: empty fields become null, counts are numbers, and
    // keys stay strings, even "8".
    EXPECT_EQ(first, (QJsonObject{{"table", "MWCAS"},
                                  {"keys", QJsonArray{"8", "NOCHART"}},
                                  {"inserted", QJsonValue()},
                                  {"transactions", 1},
                                  {"cases", QJsonValue()},
                                  {"claims", 1}}));
}

TEST_P(PlaceholdersCli, APlaceholderTheOfficeFilledInIsNoLongerListed)
{
    ASSERT_EQ(Run({"fix", "--all"}).exitCode, 0);
    const std::vector<std::string> before = Lines(Run({"placeholders"}).out);

    const ProcessOutcome keyedIn =
        cli.Run({"sql", QString::fromStdString(practice.DictionaryPath()),
                 "Update MWCAS Set \"Description\" = 'Fall at home' Where \"Case Number\" = 8"});
    ASSERT_EQ(keyedIn.exitCode, 0) << keyedIn.err;
    const std::vector<std::string> after = Lines(Run({"placeholders"}).out);

    std::vector<std::string> expected;
    // The tab after the 8 keeps a case such as 80 from being filtered out as well.
    std::copy_if(before.begin(), before.end(), std::back_inserter(expected),
                 [](const std::string& line) { return line.rfind("MWCAS\t8\t", 0) != 0; });
    // Proves that case 8 was listed exactly once before; otherwise an unchanged list could pass.
    EXPECT_EQ(expected.size() + 1, before.size());
    EXPECT_EQ(after, expected);
}

TEST(PlaceholdersCommand, EveryPracticeStandsUnderItsHeadingAndOneThatCannotBeReadIsNamed)
{
    TempDir root;
    Cli cli;
    ASSERT_EQ(cli.Run({"demo", Q(root.path()), "--transactions", "300"}).exitCode, 0);
    ASSERT_EQ(cli.Run({"fix", "--root", Q(root.path()), "--every-practice", "--all"}).exitCode, 0);
    // Removed only after the fix, which has to succeed for both practices; the practice list still
    // names this one.
    std::filesystem::remove(root.path() / "Birchwood" / "MWDDF.ADD");

    const ProcessOutcome listed = cli.Run({"placeholders", "--root", Q(root.path()), "--every-practice"});
    EXPECT_EQ(listed.exitCode, 1);
    const std::vector<std::string> lines = Lines(listed.out);
    // Two headings and at least one placeholder; the accesses by position below rely on it.
    ASSERT_GE(lines.size(), 3u) << listed.out;
    EXPECT_EQ(lines.front(), "Practice 'Aldergrove Family Practice':");
    EXPECT_EQ(lines[1].rfind("MWCAS\t", 0), 0u) << listed.out;
    // The failed practice still gets its heading on standard output, with nothing under it; its
    // error goes to standard error.
    EXPECT_EQ(lines.back(), "Practice 'Birchwood Pediatrics':");
    EXPECT_NE(listed.err.find("Practice 'Birchwood Pediatrics': "), std::string::npos) << listed.err;
    EXPECT_NE(listed.err.find(": 1 of 2 practices failed: 'Birchwood Pediatrics'.\n"), std::string::npos) << listed.err;

    const ProcessOutcome json = cli.Run({"placeholders", "--root", Q(root.path()), "--every-practice", "--json"});
    const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(document["failed"].toInt(), 1) << json.out;
    const QJsonArray practices = document["practices"].toArray();
    ASSERT_EQ(practices.size(), 2);
    EXPECT_FALSE(practices[0]["placeholders"].toArray().isEmpty());
    EXPECT_TRUE(practices[0]["error"].isNull());
    EXPECT_FALSE(practices[1]["error"].toString().isEmpty());
}

}  // namespace
