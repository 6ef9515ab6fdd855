// tolvane-cli on a damaged practice, as a crash leaves one: a page torn in
// each table and index the steps read or write, and in a table of the
// practice-management system's own that no step reads; the file's list of
// tables, its header torn; the file cut short. Every run (fix, fix
// --dry-run, check, check --full) either refuses before its first step,
// saying where the damage is and what to do, with the file byte for byte as
// before and no journal left, or, when the damage lies only where no step
// reads or writes, completes and names the damage. None ends with "Process
// Completed." and the damage unnamed.
#include "tests/cli/CliRunner.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TornPages.h"

#include "demo/DemoPractice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

const char* const kWhatToDo =
    "Restore the practice from a backup, or have the practice-management system's own tools rebuild it.";

// A small demo practice with a table no step reads, made once; each run gets a copy.
const std::string& PracticeBytes()
{
    static const std::string bytes = [] {
        TempDir dir;
        const std::string file = dir.file("MWDDF.ADD");
        CreateDemoPractice(file, 2000, 5);
        AddTableNoStepReads(file);
        return FileBytes(file);
    }();
    return bytes;
}

// A way the file is damaged, and how the message names the damaged part;
// `touched` when a step reads or writes there.
struct Damage {
    std::string name;
    std::function<void(const std::string&)> apply;
    std::string part;
    bool touched = true;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

Damage TornTable(const std::string& table, bool touched = true)
{
    return {table, [table](const std::string& file) { TearTree(file, table); }, "in the table " + table, touched};
}

Damage TornIndex(const std::string& index, const std::string& table, bool touched = true)
{
    return {index, [index](const std::string& file) { TearTree(file, index); },
            "in the index " + index + " of the table " + table, touched};
}

std::vector<Damage> Damages()
{
    std::vector<Damage> damages;
    for (const char* table : {"MWTRN", "MWCAS", "MWPAT", "MWPRO", "MWINS", "MWPHY", "MWCLA"})
        damages.push_back(TornTable(table));
    const std::pair<const char*, const char*> indexes[] = {
        {"MWTRN_EntryNumber", "MWTRN"}, {"MWTRN_ChartNumber", "MWTRN"},   {"MWTRN_CaseNumber", "MWTRN"},
        {"MWTRN_ClaimNumber", "MWTRN"}, {"MWTRN_ProcedureCode", "MWTRN"}, {"MWTRN_AttendingProvider", "MWTRN"},
        {"MWCAS_CaseNumber", "MWCAS"},  {"MWCAS_ChartNumber", "MWCAS"},   {"MWPAT_ChartNumber", "MWPAT"},
        {"MWPRO_Code1", "MWPRO"},       {"MWINS_Code", "MWINS"},          {"MWPHY_Code", "MWPHY"},
        {"MWCLA_ClaimNumber", "MWCLA"},
    };
    for (const auto& [index, table] : indexes) damages.push_back(TornIndex(index, table));
    damages.push_back(TornTable("MWAPP", false));
    damages.push_back(TornIndex("MWAPP_ChartNumber", "MWAPP", false));
    damages.push_back({"sqlite_schema", [](const std::string& file) { TearTree(file, "sqlite_schema"); },
                       "in its list of tables and indexes"});
    damages.push_back({"header", TearHeader, "in its header"});
    damages.push_back({"cut short", CutFileShort, "in the file as a whole"});
    return damages;
}

// A run and the exit codes it gives: when it refuses, and when it completes
// beside damage no step touches.
struct Command {
    const char* name;
    QStringList words;
    int refused;
    int completed;
    bool changes;  // a completed run changes the file
};

const Command kCommands[] = {
    {"fix", {"fix", "--all"}, 1, 0, true},
    {"fix --dry-run", {"fix", "--all", "--dry-run"}, 1, 0, false},
    {"check", {"check", "--all"}, 4, 4, false},
    {"check --full", {"check", "--all", "--full"}, 4, 4, false},
};

class DamagedPractice : public ::testing::TestWithParam<Damage> {
protected:
    // A fresh damaged copy of the practice; its bytes before the run.
    std::string DamagedCopy()
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << PracticeBytes();
        GetParam().apply(path);
        return FileBytes(path);
    }

    TempDir dir;
    std::string path = dir.file("MWDDF.ADD");
    Cli cli;
};

TEST_P(DamagedPractice, EveryRunRefusesBeforeItsFirstStepOrCompletesNamingTheDamage)
{
    const Damage& damage = GetParam();
    const std::string message = "The practice file " + path + " is damaged, " + damage.part + ": the engine found \"";
    for (const Command& command : kCommands) {
        SCOPED_TRACE(command.name);
        const std::string before = DamagedCopy();
        const ProcessOutcome run = cli.Run(command.words + QStringList{"--dictionary", Q(path)});

        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(kWhatToDo), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
        if (damage.touched) {
            EXPECT_EQ(run.exitCode, command.refused) << run.err;
            EXPECT_EQ(run.out.find("Process Completed."), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("corrected."), std::string::npos) << "no count line of a step not kept";
            EXPECT_NE(run.err.find("Nothing was changed."), std::string::npos) << run.err;
            EXPECT_TRUE(FileBytes(path) == before) << "the file was changed";
        } else {
            EXPECT_EQ(run.exitCode, command.completed) << run.err;
            EXPECT_NE(run.out.find("Process Completed."), std::string::npos) << run.out;
            EXPECT_EQ(FileBytes(path) != before, command.changes);
            const bool full = command.words.contains("--full");
            EXPECT_EQ(run.out.find("\nChecked the whole file, every table and index, in ") != std::string::npos, full)
                << run.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TornOrCutShort, DamagedPractice, ::testing::ValuesIn(Damages()),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

QJsonObject Json(const ProcessOutcome& outcome)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(outcome.out)).object();
}

// The damage in the document of each practice, and the worst exit code of
// all: damage before an error before orphans.
TEST(DamagedPracticeList, CheckOfEveryPracticeNamesTheDamageInItsDocumentAndExitsWithTheWorstCode)
{
    TempDir root;
    Cli cli;
    ASSERT_EQ(cli.Run({"demo", Q(root.path()), "--transactions", "2000"}).exitCode, 0);
    const std::string birchwood = Utf8FromPath(root.path() / "Birchwood" / "MWDDF.ADD");
    TearTree(birchwood, "MWCAS_CaseNumber");

    const ProcessOutcome check = cli.Run({"check", "--root", Q(root.path()), "--every-practice", "--all", "--json"});
    EXPECT_EQ(check.exitCode, 4) << "orphans in one practice, damage in the other";
    const QJsonObject document = Json(check);
    EXPECT_EQ(document["damaged"].toInt(), 1);
    const QJsonArray practices = document["practices"].toArray();
    ASSERT_EQ(practices.size(), 2);
    EXPECT_TRUE(practices[0].toObject()["damage"].isNull());
    const QJsonObject damage = practices[1].toObject()["damage"].toObject();
    EXPECT_EQ(damage["part"].toString(), "index");
    EXPECT_EQ(damage["table"].toString(), "MWCAS");
    EXPECT_EQ(damage["index"].toString(), "MWCAS_CaseNumber");
    EXPECT_TRUE(damage["column"].isNull());
    ASSERT_FALSE(damage["findings"].toArray().isEmpty());
    EXPECT_TRUE(damage["findings"].toArray().first().toString().startsWith("Page "));
    EXPECT_TRUE(practices[1].toObject()["steps"].toArray().isEmpty()) << "no step of a damaged practice is reported";
}

}  // namespace
