// Start-up: the main window asks the chooser for a practice at its first show.
#include "db/ErrorText.h"
#include "tests/ui/ChooserErrors.h"
#include "tests/ui/PickWays.h"
#include "tests/ui/Program.h"
#include "ui/TDataSource.h"

#include "db/TDbQuery.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using PracticeList = std::vector<std::pair<std::string, std::string>>;
// The folders are in lower case, one without and one with a closing backslash, so the expected
// path below also proves how they are normalised. Sorted by name, Harbor Clinic is row 0 and Main
// Street row 1, the reverse of the order here.
const PracticeList kTwoPractices = {{"Main Street", "c:\\medidata\\clinic"}, {"Harbor Clinic", "d:\\data\\harbor\\"}};

// After the chooser gave no practice, or failed: the window keeps its
// design caption, Fix stays disabled and datapath has no connect path.
void ExpectNoPractice(const Program& program)
{
    EXPECT_EQ(program.Form1.windowTitle(), "Tolvane");
    EXPECT_FALSE(program.Form1.Button1->isEnabled());
    EXPECT_EQ(program.Form1.datapath.ConnectPath(), "");
    // The chooser's own connection has to be closed as well, whichever way the choice came to
    // nothing.
    EXPECT_FALSE(program.frmChoosePractice.DbConnectionRootDataPath.Connected());
}

TEST(Startup, ChoosingAPracticeNamesItAndPointsDatapathAtItsDictionary)
{
    // Each way gets a Program of its own, since the practice is asked for only at the main
    // window's first show.
    for (PickWay way : kPickWays) {
        SCOPED_TRACE(Describe(way));
        Program program;
        program.root.CreateList(kTwoPractices);
        UserScript script;
        script
            .Then([&] {
                if (!program.ChooserOpen()) return false;
                // The chooser runs inside the main window's show event, so at this point that
                // window has been asked to show but is not visible yet.
                EXPECT_FALSE(program.MainWindowOnScreen());
                EXPECT_EQ(program.frmChoosePractice.Label1->text(), "");
                PickRow(program.frmChoosePractice, 1, way);  // Main Street: the list is by name
                return true;
            })
            .Then([&] {
                // False while the chooser is still in front; the script then tries this step again
                // at the next poll.
                if (!program.MainWindowReady()) return false;
                const TForm1& form = program.Form1;
                EXPECT_EQ(form.windowTitle(), "Tolvane... Main Street");
                EXPECT_EQ(form.datapath.ConnectPath(), "C:\\MEDIDATA\\CLINIC\\MWDDF.ADD");
                // Choosing sets the connect path and no more: the dictionary is not opened yet.
                EXPECT_FALSE(form.datapath.Connected());
                EXPECT_TRUE(form.Button1->isEnabled());
                EXPECT_EQ(form.focusWidget(), form.Button1);
                EXPECT_FALSE(program.frmChoosePractice.DbConnectionRootDataPath.Connected());
                return true;
            });
        EXPECT_EQ(program.Run(script), Ending::ScriptDone);
        // Play returns ScriptDone for a script that got stuck too, so the count is what shows that
        // both steps acted.
        EXPECT_EQ(script.StepsPlayed(), 2);
    }
}

TEST(Startup, ExitOrClosingTheChooserEndsTheProgram)
{
    // The lambdas capture nothing and so convert to plain function pointers, which lets one script
    // body serve both ways of leaving.
    const struct {
        const char* how;
        void (*leave)(TfrmChoosePractice&);
    } ways[] = {
        {"Exit", [](TfrmChoosePractice& chooser) { QTest::mouseClick(chooser.Button2, Qt::LeftButton); }},
        // What the title-bar button and Alt+F4 do.
        {"closing the window", [](TfrmChoosePractice& chooser) { chooser.windowHandle()->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        Program program;
        program.root.CreateList(kTwoPractices);
        UserScript script;
        script.Then([&] {
            if (!program.ChooserOpen()) return false;
            way.leave(program.frmChoosePractice);
            return true;
        });
        // Had the program kept running, the script would have ended the loop itself after its only
        // step and given ScriptDone.
        EXPECT_EQ(program.Run(script), Ending::ProgramEnded);
        ExpectNoPractice(program);
    }
}

TEST(Startup, OkOnAnEmptyListOrOnAnEmptyDataPathEndsTheProgram)
{
    // An empty list has no row to choose, while the second list has a row whose path is empty. OK
    // has to treat both as no practice.
    for (const PracticeList& list : {PracticeList{}, PracticeList{{"No Folder", ""}}}) {
        SCOPED_TRACE(std::to_string(list.size()) + " practices");
        Program program;
        program.root.CreateList(list);
        UserScript script;
        script.Then([&] {
            if (!program.ChooserOpen()) return false;
            // Checks that the list was loaded, with 0 rows or 1, before OK is pressed; otherwise
            // an unfilled list could pass for the empty one.
            EXPECT_EQ(program.frmChoosePractice.DataSourceMWDBLIST->rowCount(), static_cast<int>(list.size()));
            QTest::mouseClick(program.frmChoosePractice.Button1, Qt::LeftButton);
            return true;
        });
        EXPECT_EQ(program.Run(script), Ending::ProgramEnded);
        ExpectNoPractice(program);
    }
}

// The engine's own message for opening the chooser's practice list on `rootPath`.
std::string ListOpenError(const TfrmChoosePractice& chooser, const std::string& rootPath)
{
    // The connection and the query carry the chooser's names and its SQL, because names can appear
    // in error texts, as in "MWDBLIST: Field 'Data Path' not found."
    TDbConnection connection("DbConnectionRootDataPath");
    connection.SetConnectPath(rootPath);
    TDbQuery list("MWDBLIST", connection, chooser.MWDBLIST.SqlLines());
    try {
        list.Open();
    } catch (const std::exception& error) {
        return error.what();
    }
    // Reached only when Open threw nothing. ADD_FAILURE is used because FAIL returns without a
    // value, which a function returning a string does not allow.
    ADD_FAILURE() << "the practice list opened";
    return {};
}

TEST(Startup, AChooserThatCannotListPracticesShowsTheErrorAndLeavesTheWindowWithoutPractice)
{
    const struct {
        const char* situation;
        void (*prepare)(PracticeRoot&);
        const char* message;  // nullptr: the engine's own message
    } cases[] = {
        {"no root data path", [](PracticeRoot&) {},
         "Must specify connection string before getting a server connection."},
        {"a root data directory that does not exist", [](PracticeRoot& r) { r.NameRoot(r.RootPath()); }, nullptr},
        {"a root data directory without MWDBLIST", [](PracticeRoot& r) { r.CreateEmptyRoot(); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        Program program;
        c.prepare(program.root);
        std::string shown;
        UserScript script;
        script
            .Then([&] {
                // The box comes up while the loop runs, so the first polls may find none and the
                // step has to wait.
                QMessageBox* box = ActiveMessageBox();
                if (!box) return false;
                EXPECT_EQ(box->icon(), QMessageBox::Critical);
                EXPECT_EQ(program.frmChoosePractice.Button2->text(), "&Cancel");  // the chooser never showed
                EXPECT_FALSE(program.frmChoosePractice.DbConnectionRootDataPath.Connected());
                return true;
            })
            .AnswerBox(&shown)
            .Then([&] { return program.MainWindowReady(); });
        // Unlike Exit, a failing chooser does not end the program: the last step waits until the
        // main window is up with nothing in front of it.
        EXPECT_EQ(program.Run(script), Ending::ScriptDone);
        // The engine's message is obtained after the run, while the root prepared for this case
        // still exists, and gets its full stop as the box shows it. The fixed message already ends
        // in one and is compared as it stands.
        EXPECT_EQ(shown, c.message ? std::string(c.message)
                                   : WithFullStop(ListOpenError(program.frmChoosePractice, program.root.RootPath())));
        ExpectNoPractice(program);
    }
}

TEST(Startup, AListWithoutDataPathReportsTheFieldAndKeepsTheChooserOpen)
{
    Program program;
    CreateListWithoutDataPath(program);
    UserScript script;
    // One slot for each pick way, in the order of kPickWays, so that shown[i] belongs to
    // kPickWays[i]. A slot left unfilled stays empty and fails the comparison below.
    std::vector<std::string> shown(std::size(kPickWays));
    PickEachWayThenExit(script, program, {std::begin(kPickWays), std::end(kPickWays)}, shown);
    // The program ends only through the exit that follows the last pick, so the chooser must have
    // survived every error before it.
    EXPECT_EQ(program.Run(script), Ending::ProgramEnded);
    for (std::size_t i = 0; i < std::size(kPickWays); ++i)
        EXPECT_EQ(shown[i], "MWDBLIST: Field 'Data Path' not found.") << Describe(kPickWays[i]);
    ExpectNoPractice(program);
}

}  // namespace
