// A whole repair run on a demo practice through the window, on either engine,
// checked against what tolvane-cli's dry run announces for the same practice
// made on the local server.
#include "db/FilePaths.h"
#include "demo/DemoRoot.h"
#include "practice/PracticeLogin.h"
#include "tests/support/PracticeFixture.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/TestCluster.h"
#include "tests/ui/Program.h"
#include "ui/TDbGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

std::vector<std::string> DryRunLines(const std::string& dictionaryPath)
{
    ProcessRunner cli(TOLVANE_CLI);
    // Set for the child process only; the environment of the test itself stays as it is.
    cli.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", TestDictionaryPassword());
    const ProcessOutcome dryRun =
        cli.Run({"fix", "--dictionary", QString::fromStdString(dictionaryPath), "--all", "--dry-run"});
    EXPECT_EQ(dryRun.exitCode, 0) << dryRun.err;
    // Output that ends in a newline splits into one empty piece too many ("a\nb\n" gives a, b and
    // an empty one), so empty pieces are dropped and the last entry is the last real line.
    std::vector<std::string> lines;
    for (const QByteArray& line : QByteArray::fromStdString(dryRun.out).split('\n'))
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    return lines;
}

// The demo on the test run's cluster, in databases of this program's own.
std::optional<DemoServer> DemoOn(PracticeEngine engine)
{
    if (engine == PracticeEngine::Local) return std::nullopt;
    DemoServer demo;
    demo.server.host = TestCluster().ClientHost();
    demo.server.port = std::to_string(TestCluster().Port());
    // The databases are made here by the superuser, one for each of the two folder names, and
    // owned by the role "user". The demo itself is handed only the prefix.
    demo.databasePrefix = "window" + ThrowawayCluster::ProgramTag() + "_";
    for (const char* folder : {"aldergrove", "birchwood"})
        TestCluster().RunAsSuperuser("CREATE DATABASE " + demo.databasePrefix + folder + " OWNER \"user\"");
    // Captures nothing, so it stays valid after this function has returned the demo by value.
    demo.logIn = [](TDbConnection& connection) {
        SetUpPracticeLogin(connection);
        PresentDictionaryPassword(connection);
    };
    return demo;
}

class DemoRun : public ::testing::TestWithParam<PracticeEngine> {};
// Gives the runs names ending in Local and Server instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(, DemoRun, ::testing::Values(PracticeEngine::Local, PracticeEngine::Server),
                         [](const auto& info) { return info.param == PracticeEngine::Local ? "Local" : "Server"; });

TEST_P(DemoRun, TheWindowWritesTheLinesTheDryRunAnnounced)
{
    Program program;
    const std::filesystem::path root = PathFromUtf8(program.root.RootPath());
    const std::vector<DemoPracticeSummary> practices = CreateDemoRoot(root, 3000, 11, DemoOn(GetParam()));
    program.root.NameRoot(Utf8FromPath(root));
    TempDir twin;
    // Made with the same two numbers as the root above, so that both hold the same practices. It
    // is a separate copy without a server, whichever engine the window uses.
    const std::vector<DemoPracticeSummary> local = CreateDemoRoot(twin.path(), 3000, 11);

    std::vector<std::string> expected = DryRunLines(local.front().dictionaryPath);
    // Asserted, because front, back and pop_back below need lines to work on: five results and the
    // completion line.
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(expected.back(), "Process Completed.");
    // The window shows the completion line in a message box and not in a label, so it is compared
    // on its own, leaving five lines for five labels.
    expected.pop_back();
    // With nothing orphaned to begin with, the last check of this test would pass without any
    // repair.
    EXPECT_NE(expected.front(), "0 orphaned cases and charts corrected.");

    TForm1& form = program.Form1;
    std::string completion;
    UserScript script;
    script
        .Then([&] {
            if (!program.ChooserOpen()) return false;
            QTest::keyClick(program.frmChoosePractice.DBGrid1, Qt::Key_Return);  // the first practice
            return true;
        })
        .Then([&] { return program.MainWindowReady(); })
        .Then([&] {
            for (QCheckBox* box :
                 {form.CheckBox1, form.CheckBox2, form.CheckBox3, form.CheckBox5, form.CheckBox6, form.CheckBox7})
                QTest::mouseClick(box, Qt::LeftButton);
            // Clicked after this step has returned: the run ends in a message box, and the script
            // must be free to answer it.
            Soon([&] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
            return true;
        })
        .AnswerBox(&completion);
    EXPECT_EQ(program.Run(script), Ending::ScriptDone);

    EXPECT_EQ(completion, "Process Completed.");
    // The labels are listed in the order of the dry run's lines, since the two lists are compared
    // entry by entry.
    const std::vector<std::string> written = {form.Label2->text().toStdString(), form.Label3->text().toStdString(),
                                              form.Label5->text().toStdString(), form.Label6->text().toStdString(),
                                              form.Label7->text().toStdString()};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(form.windowTitle().toStdString(), "Tolvane... " + practices.front().datasetName);
    // A new dry run in a separate process reads the repaired practice again, which shows that the
    // corrections were stored and not only displayed.
    EXPECT_EQ(DryRunLines(practices.front().dictionaryPath).front(), "0 orphaned cases and charts corrected.");
}

}  // namespace
