// tolvane-cli as a scheduled job runs it: check's exit codes, the JSON
// document, every practice of a list with one that fails, and the password
// given in a file.
#include "tests/cli/CliRunner.h"

#include "db/sqlite/LocalServer.h"
#include "demo/PracticeSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <set>

namespace {

// Each test starts from a freshly made demo root, runs tolvane-cli as a separate job would, and
// judges it by exit code, standard output and standard error. OnPractice builds the arguments for
// one practice, Json parses what a --json run printed, and FoundWording turns the output of a dry
// run into what check should print. The order inside a test matters: check and a dry run leave the
// orphans in place, while a fix removes them, so whatever needs orphans comes before the first
// fix.
const QString kDemo1 = "Aldergrove Family Practice";

// A demo root of the test's own, its practices full of orphans.
class UnattendedTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test goes on with a half-made
    // root.
    void SetUp() override
    {
        const ProcessOutcome demo = cli.Run({"demo", Q(root.path()), "--transactions", "300", "--seed", "5"});
        ASSERT_EQ(demo.exitCode, 0) << demo.err;
    }
    // The command has to come first; callers append the steps and switches to the returned list.
    QStringList OnPractice(const QString& command, const QString& practice = kDemo1) const
    {
        return {command, "--root", Q(root.path()), "--practice", practice};
    }
    // The whole of standard output must be one document: a stray line before or after it is a
    // parse error. The check is not fatal, and an unreadable output yields an empty object, so the
    // caller's own expectations then fail as well.
    static QJsonObject Json(const ProcessOutcome& outcome)
    {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(outcome.out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << outcome.out;
        return document.object();
    }

    TempDir root;
    Cli cli;
};

// The lines of a dry run as check writes them: each count the same, "found."
// in place of "corrected.".
std::string FoundWording(std::string lines)
{
    // The leading blank and the line end tie the match to the end of a line, so the word
    // elsewhere, as in a listed value, stays as it is.
    const std::string corrected = " corrected.\n";
    // Each round searches from the start again. It ends because the replacement does not contain
    // the searched text: "4 orphaned claims corrected." becomes "4 orphaned claims found." and
    // cannot match a second time.
    for (std::size_t at; (at = lines.find(corrected)) != std::string::npos;)
        lines.replace(at, corrected.size(), " found.\n");
    return lines;
}

TEST_F(UnattendedTest, CheckExitsByWhatItFound)
{
    struct Case {
        const char* what;
        QStringList extra;
        int exitCode;
    };
    // These rows need the orphans of the fresh demo. With no step chosen the result is 0 although
    // orphans exist, since only chosen steps count; 3 means orphans were found, and 2 that the
    // command line was refused.
    const Case before[] = {
        {"orphans found", {"--all"}, 3},
        {"only charts, whose step writes no line", {"--charts"}, 3},
        {"no step chosen", {}, 0},
        {"--dry-run belongs to fix", {"--all", "--dry-run"}, 2},
    };
    for (const Case& c : before) {
        const ProcessOutcome check = cli.Run(OnPractice("check") + c.extra);
        EXPECT_EQ(check.exitCode, c.exitCode) << c.what << "\n" << check.err;
    }
    // Both outputs are taken before the fix below, while there is still something to count.
    const ProcessOutcome dry = cli.Run(OnPractice("fix") << "--all"
                                                         << "--dry-run");
    const ProcessOutcome check = cli.Run(OnPractice("check") << "--all");
    EXPECT_EQ(check.out, FoundWording(dry.out)) << "the lines of a dry run";

    // From here on the practice is repaired, so the same check that gave 3 above must give 0.
    ASSERT_EQ(cli.Run(OnPractice("fix") << "--all").exitCode, 0);
    EXPECT_EQ(cli.Run(OnPractice("check") << "--all").exitCode, 0) << "nothing left to insert";
    const ProcessOutcome missing = cli.Run(OnPractice("check", "No Such Practice") << "--all");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("No practice named 'No Such Practice'"), std::string::npos) << missing.err;
}

TEST_F(UnattendedTest, JsonHasItsDocumentedShape)
{
    const ProcessOutcome fix = cli.Run(OnPractice("fix") << "--all"
                                                         << "--json"
                                                         << "--list");
    ASSERT_EQ(fix.exitCode, 0) << fix.err;
    const QJsonObject run = Json(fix);
    // QJsonObject returns its keys sorted, so this list must be kept in alphabetical order.
    // Comparing it whole catches an added key as well as a missing one.
    const QStringList keys = {"damage", "dictionary", "engine",  "error",       "found", "location",
                              "mode",   "practice",   "seconds", "serverWaits", "steps", "structureCheck"};
    EXPECT_EQ(run.keys(), keys);
    EXPECT_TRUE(run["serverWaits"].isArray());
    EXPECT_TRUE(run["serverWaits"].toArray().isEmpty()) << "the local server keeps no run waiting";
    EXPECT_EQ(run["practice"].toString(), kDemo1);
    EXPECT_EQ(run["engine"].toString(), "local");
    EXPECT_EQ(run["mode"].toString(), "fix");
    // A missing key would be undefined, not null, so this also demands that the key is written
    // when there was no error.
    EXPECT_TRUE(run["error"].isNull());
    // The default of -1 is returned when the value is absent or no number, which makes the
    // comparison fail instead of passing on a zero.
    EXPECT_GE(run["seconds"].toDouble(-1), 0.0);
    EXPECT_TRUE(run["damage"].isNull());
    // The default is the opposite of what is expected, so a missing "thorough" fails the test too.
    EXPECT_FALSE(run["structureCheck"].toObject()["thorough"].toBool(true));
    EXPECT_GE(run["structureCheck"].toObject()["seconds"].toDouble(-1), 0.0);

    const QStringList stepNames = {"cases", "charts", "procedures", "claims", "insurance", "providers"};
    const QJsonArray steps = run["steps"].toArray();
    // Fatal, because the loop below uses the same index for both lists.
    ASSERT_EQ(steps.size(), stepNames.size());
    int found = 0;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QJsonObject step = steps[i].toObject();
        SCOPED_TRACE(step["step"].toString().toStdString());
        EXPECT_EQ(step["step"].toString(), stepNames[i]);
        EXPECT_TRUE(step["ticked"].toBool());
        EXPECT_TRUE(step["committed"].toBool());
        EXPECT_GT(step["count"].toInt(), 0) << "the demo has orphans of every kind";
        // With --list each orphan counted has its own placeholder entry: a count of 4 needs 4
        // entries.
        EXPECT_EQ(step["placeholders"].toArray().size(), step["count"].toInt());
        const QJsonObject first = step["placeholders"].toArray().first().toObject();
        EXPECT_FALSE(first["table"].toString().isEmpty());
        EXPECT_FALSE(first["keys"].toArray().isEmpty());
        found += step["count"].toInt();
    }
    // The total at the top of the document is the sum of the counts of its steps.
    EXPECT_EQ(run["found"].toInt(), found);
    EXPECT_EQ(fix.out.find("Process Completed."), std::string::npos) << "the document replaces the lines";

    // Only the cases step ticked: every step is listed, none has placeholders without --list.
    const QJsonObject check = Json(cli.Run(OnPractice("check") << "--cases"
                                                               << "--json"));
    EXPECT_EQ(check["mode"].toString(), "check");
    // The fix above has already inserted the missing cases, so this check finds none.
    EXPECT_EQ(check["found"].toInt(), 0);
    for (const QJsonValue& step : check["steps"].toArray()) {
        EXPECT_EQ(step["ticked"].toBool(), step["step"].toString() == "cases");
        EXPECT_FALSE(step["committed"].toBool());
        // Without --list the key is left out altogether; an empty array would fail here.
        EXPECT_FALSE(step.toObject().contains("placeholders"));
    }

    const ProcessOutcome missing = cli.Run(OnPractice("fix", "No Such Practice") << "--all"
                                                                                 << "--json");
    EXPECT_EQ(missing.exitCode, 1);
    // Even a run that cannot find its practice prints a document that can be parsed.
    const QJsonObject failed = Json(missing);
    EXPECT_NE(failed["error"].toString().indexOf("No practice named"), -1);
    EXPECT_TRUE(failed["steps"].toArray().isEmpty());
    EXPECT_NE(missing.err.find("No practice named"), std::string::npos) << "the error also goes to standard error";
}

TEST_F(UnattendedTest, EveryPracticeGoesOnPastOneThatFails)
{
    // Listed first: a practice whose folder is gone.
    const ProcessOutcome added =
        cli.Run({"sql", Q(root.path()),
                 "Insert Into MWDBLIST (\"Dataset Name\", \"Data Path\") Values ('Aaa Moved Away', '" +
                     Q(root.path() / "gone") + "')"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const QStringList every = {"--root", Q(root.path()), "--every-practice", "--all"};

    const ProcessOutcome fix = cli.Run(QStringList{"fix"} + every);
    EXPECT_EQ(fix.exitCode, 1);
    const std::vector<std::string> lines = Lines(fix.out);
    // The row was inserted after those of the demo, yet its practice is the first to be reported.
    // The failure therefore comes before the two repairs whose completion is counted next.
    EXPECT_EQ(lines.front(), "Practice 'Aaa Moved Away':");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Process Completed."), 2) << fix.out;
    EXPECT_NE(fix.err.find("Practice 'Aaa Moved Away': "), std::string::npos) << fix.err;
    // The three are the two practices of the demo and the one just added.
    EXPECT_NE(fix.err.find("1 of 3 practices failed: 'Aaa Moved Away'."), std::string::npos) << fix.err;

    const ProcessOutcome check = cli.Run(QStringList{"check"} + every << "--json");
    EXPECT_EQ(check.exitCode, 1) << "a failure outweighs orphans";
    const QJsonObject document = Json(check);
    // The error at the top concerns the run as a whole. A practice that failed carries its error
    // in its own entry, as the first one does below.
    EXPECT_TRUE(document["error"].isNull()) << "the list was read";
    EXPECT_EQ(document["failed"].toInt(), 1);
    EXPECT_EQ(document["withOrphans"].toInt(), 0) << "the others were repaired";
    const QJsonArray practices = document["practices"].toArray();
    // Fatal, because the entries are then read by position: 0 is the moved practice, 1 a repaired
    // one.
    ASSERT_EQ(practices.size(), 3);
    EXPECT_FALSE(practices[0]["error"].isNull());
    EXPECT_TRUE(practices[1]["error"].isNull());
    EXPECT_EQ(practices[1]["steps"].toArray().size(), 6);
}

TEST_F(UnattendedTest, CheckSaysFoundWhereADryRunSaysCorrected)
{
    // One way lists the placeholders of a single practice, the other goes through the whole list
    // with only two steps, so both forms of output are compared.
    const QStringList ways[] = {
        {"--root", Q(root.path()), "--practice", kDemo1, "--all", "--list"},
        {"--root", Q(root.path()), "--every-practice", "--cases", "--claims"},
    };
    for (const QStringList& way : ways) {
        SCOPED_TRACE(way.join(' ').toStdString());
        // Neither command changes the practice, so the check sees the same orphans as the dry run,
        // and so does the next way.
        const ProcessOutcome dry = cli.Run(QStringList{"fix", "--dry-run"} + way);
        const ProcessOutcome check = cli.Run(QStringList{"check"} + way);
        EXPECT_EQ(check.exitCode, 3) << check.err;
        // Makes sure the dry run did write the wording that FoundWording replaces; without it the
        // comparison below could hold with nothing replaced.
        EXPECT_NE(dry.out.find(" orphaned cases and charts corrected.\n"), std::string::npos) << dry.out;
        EXPECT_EQ(check.out, FoundWording(dry.out));
        EXPECT_EQ(check.out.find("corrected"), std::string::npos) << check.out;
        EXPECT_NE(check.out.find("\nProcess Completed.\n"), std::string::npos) << check.out;
    }
    // With no step chosen each count is still printed, as 0. There are five count lines for six
    // steps because cases and charts share one.
    const std::vector<std::string> nothingFound = {
        "0 orphaned cases and charts found.", "0 orphaned Procedures found.",     "0 orphaned claims found.",
        "0 orphaned Insurance codes found.",  "0 orphaned Provider codes found.", "Process Completed."};
    EXPECT_EQ(Lines(cli.Run(OnPractice("check")).out), nothingFound);
}

// Whatever fails, a run with --json prints its document: a monitoring job
// that reads it learns why. Here the practice list cannot be read.
TEST_F(UnattendedTest, EveryJsonRunPrintsOneDocument)
{
    TempDir emptyList;
    CreateRootDataDirectory(emptyList.path().string(), {});
    const std::string missing = Utf8FromPath(root.path() / "missing");
    // Each row pairs a settings text with arguments and the exact error. The last row gives no
    // --root, so the root has to come from the settings, where its type is wrong.
    const struct {
        const char* settings;
        QStringList arguments;
        std::string error;
    } cases[] = {
        {"", {"--root", QString::fromStdString(missing)}, "Path not found: " + missing + "."},
        {"", {"--root", Q(emptyList.path())}, "The practice list in " + emptyList.path().string() + " is empty."},
#ifndef _WIN32  // there the settings are the registry's
        {"[General]\nRoot%20Data%20Path=@ByteArray(/srv)\n", {}, "Invalid data type for 'Root Data Path'"},
#endif
    };
    for (const auto& c : cases) {
        // Written anew for each row, so that no row runs with the settings of the one before.
        cli.WriteSettings(c.settings);
        for (const char* command : {"check", "fix"}) {
            SCOPED_TRACE(command + (" " + c.arguments.join(' ').toStdString()));
            const ProcessOutcome run =
                cli.Run(QStringList{command, "--every-practice", "--all", "--json"} + c.arguments);
            EXPECT_EQ(run.exitCode, 1);
            const QJsonObject document = Json(run);
            // A run over the whole list has a document of its own shape, with the practices in an
            // array, and keeps all its keys when the list could not be read.
            EXPECT_EQ(document.keys(), (QStringList{"damaged", "error", "failed", "practices", "withOrphans"}));
            EXPECT_EQ(document["error"].toString().toStdString(), c.error);
            EXPECT_TRUE(document["practices"].toArray().isEmpty());
            // No practice was tried, so none failed. The default of -1 tells a written 0 from a
            // missing key.
            EXPECT_EQ(document["failed"].toInt(-1), 0);
            EXPECT_EQ(document["withOrphans"].toInt(-1), 0);
            EXPECT_EQ(run.err, c.error + "\n") << "the error also goes to standard error";
        }
    }
}

}  // namespace
