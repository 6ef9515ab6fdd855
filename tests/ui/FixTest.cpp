// Fix: the repair run driven from the main window.
#include "db/ErrorText.h"
#include "db/PrintableText.h"
#include "demo/DemoRoot.h"
#include "repair/ProgressText.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PracticeFixture.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/TestCluster.h"
#include "tests/support/TornPages.h"
#include "tests/ui/Program.h"
#ifndef _WIN32
#include "tests/support/LogSocket.h"
#endif
#include "ui/TDbGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The main window's status lines, top to bottom.
std::vector<std::string> StatusLines(const TForm1& form)
{
    std::vector<std::string> lines;
    for (const QLabel* line :
         {form.Label1, form.Label4, form.Label2, form.Label3, form.Label5, form.Label6, form.Label7})
        lines.push_back(line->text().toStdString());
    return lines;
}

const std::vector<std::string> kUntouchedLines(7, "__");

// Picks the only practice with Enter, then waits for the main window.
void ChooseThePractice(UserScript& script, Program& program)
{
    script
        .Then([&] {
            if (!program.ChooserOpen()) return false;
            QTest::keyClick(program.frmChoosePractice.DBGrid1, Qt::Key_Return);
            return true;
        })
        .Then([&] { return program.MainWindowReady(); });
}

// Clicks Fix from a later turn of the loop, so that the run's message box
// leaves the script free to answer it.
UserScript::Step ClickFix(Program& program)
{
    return [&program] {
        Soon([&program] { QTest::mouseClick(program.Form1.Button1, Qt::LeftButton); });
        return true;
    };
}

TEST(Fix, WithNoOptionTickedWritesFiveZeroLinesThenCompletes)
{
    Program program;
    program.root.CreateList({{"Main Street", program.root.CreatePracticeFolder("main")}});
    TForm1& form = program.Form1;
    UserScript script;
    ChooseThePractice(script, program);
    const std::vector<std::string> zeroLines = {
        "__",
        "__",
        "0 orphaned cases and charts corrected.",
        "0 orphaned Procedures corrected.",
        "0 orphaned claims corrected.",
        "0 orphaned Insurance codes corrected.",
        "0 orphaned Provider codes corrected.",
    };
    // The completion box closes on Esc the first time and on Enter the second.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        script.Then(ClickFix(program))
            .Then([&, key] {
                QMessageBox* box = ActiveMessageBox();
                if (!box) return false;
                EXPECT_EQ(box->text(), "Process Completed.");
                EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
                EXPECT_EQ(box->windowTitle(), "Tolvane");
                EXPECT_EQ(box->buttons().size(), 1);
                EXPECT_FALSE(form.Button1->isEnabled());
                EXPECT_EQ(StatusLines(form), zeroLines);
                QTest::keyClick(box, key);
                return true;
            })
            .Then([&] {
                if (!program.MainWindowReady()) return false;
                EXPECT_TRUE(form.Button1->isEnabled());
                return true;
            });
    }
    EXPECT_EQ(program.Run(script), Ending::ScriptDone);
    EXPECT_EQ(script.StepsPlayed(), 8);
    EXPECT_FALSE(form.datapath.Connected());  // nothing ticked, nothing asked of the database
}

// Chooses the only practice, ticks `boxes` and presses Fix; the run ends in
// an error box, shown once Fix is enabled again and with no status line
// written, whose text this returns once answered.
std::string FixFailing(Program& program, const std::vector<QCheckBox*>& boxes)
{
    TForm1& form = program.Form1;
    std::string shown;
    UserScript script;
    ChooseThePractice(script, program);
    script
        .Then([&] {
            for (QCheckBox* box : boxes) box->setChecked(true);
            return ClickFix(program)();
        })
        .Then([&] {
            QMessageBox* box = ActiveMessageBox();
            if (!box) return false;
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            EXPECT_TRUE(form.Button1->isEnabled());
            EXPECT_EQ(StatusLines(form), kUntouchedLines);
            return true;
        })
        .AnswerBox(&shown)
        .Then([&] { return program.MainWindowReady(); });  // no completion box follows
    EXPECT_EQ(program.Run(script), Ending::ScriptDone);
    return shown;
}

TEST(Fix, AnErrorDuringTheRunIsShownAfterFixIsEnabledAgain)
{
#ifndef _WIN32
    // The run's entry in the system log, read back.
    const LogSocket log;
    qputenv("TOLVANE_LOG_SOCKET", QByteArray::fromStdString(log.Path()));
#endif
    Program program;
    const std::string folder = program.root.CreateEmptyFolder("no-dictionary");
    program.root.CreateList({{"Main Street", folder}});
    TForm1& form = program.Form1;
    const std::string shown = FixFailing(program, {form.CheckBox1});

    // The message of the failed connection to the missing dictionary.
    TDbConnection missing("missing");
    missing.SetConnectPath(form.datapath.ConnectPath());
    std::string expected;
    try {
        missing.Connect();
    } catch (const std::exception& error) {
        expected = WithFullStop(error.what());
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(shown, expected);
#ifndef _WIN32
    qunsetenv("TOLVANE_LOG_SOCKET");
    const std::optional<std::string> entry = log.Next();
    ASSERT_TRUE(entry.has_value());
    // It names the folder as it is on disk, not as the chooser's rule spells it.
    EXPECT_NE(entry->find("repair of practice 'Main Street' at " + folder), std::string::npos) << *entry;
    EXPECT_NE(entry->find("no step ran; failed: " + ShownText(expected)), std::string::npos) << *entry;
#endif
}

// The message tolvane-cli fix gives for the practice, on standard error.
std::string FixMessage(const std::string& dictionaryPath)
{
    ProcessRunner cli(TOLVANE_CLI);
    cli.SetEnvironment("TOLVANE_DICTIONARY_PASSWORD", TestDictionaryPassword());
    const ProcessOutcome fix = cli.Run({"fix", "--dictionary", QString::fromStdString(dictionaryPath), "--all"});
    EXPECT_EQ(fix.exitCode, 1);
    return fix.err.substr(0, fix.err.find('\n'));
}

TEST(Fix, OnAPracticeTornInAnIndexTheErrorBoxSaysWhereAndWhatToDoAndNothingIsChanged)
{
    Program program;
    const std::vector<DemoPracticeSummary> practices = CreateDemoRoot(PathFromUtf8(program.root.RootPath()), 2000, 11);
    program.root.NameRoot(program.root.RootPath());
    const std::string dictionary = practices.front().dictionaryPath;
    TearTree(dictionary, "MWTRN_ProcedureCode");
    const std::string before = FileBytes(dictionary);

    TForm1& form = program.Form1;
    // No count line is written of a step not kept.
    const std::string shown = FixFailing(
        program, {form.CheckBox1, form.CheckBox2, form.CheckBox3, form.CheckBox5, form.CheckBox6, form.CheckBox7});

    EXPECT_NE(shown.find(" is damaged, in the index MWTRN_ProcedureCode of the table MWTRN: the engine found \""),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Nothing was changed."), std::string::npos) << shown;
    form.datapath.Disconnect();
    EXPECT_TRUE(FileBytes(dictionary) == before) << "the window's run changed the file";
#ifdef _WIN32
    // Windows names the file in the letter case the chooser's rule gives it.
    EXPECT_EQ(
        QString::fromStdString(shown).compare(QString::fromStdString(FixMessage(dictionary)), Qt::CaseInsensitive), 0)
        << "the same message as tolvane-cli's: " << shown;
#else
    EXPECT_EQ(shown, FixMessage(dictionary)) << "the same message as tolvane-cli's";
#endif
}

TEST(Fix, DamageWhereNoStepReadsIsShownAfterTheRunCompletes)
{
    Program program;
    const std::vector<DemoPracticeSummary> practices = CreateDemoRoot(PathFromUtf8(program.root.RootPath()), 2000, 11);
    program.root.NameRoot(program.root.RootPath());
    AddTableNoStepReads(practices.front().dictionaryPath);
    TearTree(practices.front().dictionaryPath, "MWAPP");

    TForm1& form = program.Form1;
    std::string completion;
    std::string warning;
    UserScript script;
    ChooseThePractice(script, program);
    script
        .Then([&] {
            form.CheckBox1->setChecked(true);
            return ClickFix(program)();
        })
        .AnswerBox(&completion)
        .Then([&] {
            QMessageBox* box = ActiveMessageBox();
            if (!box) return false;
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            return true;
        })
        .AnswerBox(&warning)
        .Then([&] { return program.MainWindowReady(); });
    EXPECT_EQ(program.Run(script), Ending::ScriptDone);

    EXPECT_EQ(completion, "Process Completed.");
    EXPECT_NE(warning.find(" is damaged, in the table MWAPP: the engine found \""), std::string::npos) << warning;
    EXPECT_NE(warning.find("Restore the practice from a backup"), std::string::npos) << warning;
}

// Presses Space on whatever has the main window's keyboard focus, from a
// later turn of the loop, as a user does who runs Fix again from the keyboard.
UserScript::Step PressSpace(TForm1& form)
{
    return [&form] {
        Soon([&form] { QTest::keyClick(form.focusWidget(), Qt::Key_Space); });
        return true;
    };
}

TEST(Fix, AfterARunTheFocusIsOnFixSoSpaceRunsAgain)
{
    const struct {
        const char* practice;
        bool withDictionary;
        QMessageBox::Icon endsWith;
    } cases[] = {
        {"a run that completes", true, QMessageBox::NoIcon},
        {"a run that ends in an error", false, QMessageBox::Critical},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.practice);
        Program program;
        program.root.CreateList({{"Main Street", c.withDictionary ? program.root.CreatePracticeFolder("main")
                                                                  : program.root.CreateEmptyFolder("main")}});
        TForm1& form = program.Form1;
        UserScript script;
        ChooseThePractice(script, program);
        script.Then([&] {
            form.CheckBox1->setChecked(true);
            EXPECT_EQ(form.focusWidget(), form.Button1);
            return true;
        });
        for (int run = 1; run <= 2; ++run) {
            script.Then(PressSpace(form))
                .Then([&] {
                    QMessageBox* box = ActiveMessageBox();
                    if (!box) return false;
                    EXPECT_EQ(box->icon(), c.endsWith);
                    // The error box comes after Fix is enabled and focused again.
                    if (c.endsWith == QMessageBox::Critical) {
                        EXPECT_TRUE(form.Button1->isEnabled());
                        EXPECT_EQ(form.focusWidget(), form.Button1);
                    }
                    QTest::keyClick(box, Qt::Key_Return);
                    return true;
                })
                .Then([&] {
                    if (!program.MainWindowReady()) return false;
                    EXPECT_TRUE(form.Button1->isEnabled());
                    EXPECT_EQ(form.focusWidget(), form.Button1);
                    return true;
                });
        }
        EXPECT_EQ(program.Run(script), Ending::ScriptDone);  // Space never reached Exit
        EXPECT_EQ(script.StepsPlayed(), 9);
    }
}

// Lists the practice "Main Street", with one transaction for each case
// number, none of which has a case record; returns its folder.
std::string ListPracticeWithLostCases(Program& program, std::initializer_list<int> cases)
{
    const std::string folder = program.root.CreatePracticeFolder("main");
    program.root.CreateList({{"Main Street", folder}});
    TDbConnection practice("practice");
    practice.SetConnectPath(folder + "/MWDDF.ADD");
    for (int cas : cases)
        InsertRow(practice, "MWTRN", {{"Chart Number", std::string("AAAA0001")}, {"Case Number", cas}});
    return folder;
}

TEST(Fix, ExitDuringARunLetsTheRunFinishAndEndsTheProgram)
{
    Program program;
    // One transaction names a case that has no record.
    const std::string folder = ListPracticeWithLostCases(program, {7});
    TForm1& form = program.Form1;
    UserScript script;
    ChooseThePractice(script, program);
    script
        .Then([&] {
            form.CheckBox1->setChecked(true);
            // Exit is clicked while the cases pass works on its row; the run
            // sees the click when it processes pending messages after the row.
            PostClick(*form.Button1);
            PostClick(*form.Button2);
            return true;
        })
        .Then([] { return false; });  // the program ends; the completion box is never answered
    EXPECT_EQ(program.Run(script), Ending::ProgramEnded);

    // The run went on through its later steps after Exit.
    EXPECT_EQ(form.Label2->text(), "1 orphaned cases and charts corrected.");
    EXPECT_EQ(form.Label3->text(), "0 orphaned Procedures corrected.");
    EXPECT_EQ(form.Label7->text(), "0 orphaned Provider codes corrected.");
    EXPECT_TRUE(form.Button1->isEnabled());
    form.datapath.Disconnect();
    TDbConnection practice("practice");
    practice.SetConnectPath(folder + "/MWDDF.ADD");
    EXPECT_EQ(SelectRows(practice, "Select \"Description\" From MWCAS Where \"Case Number\" = 7"),
              (Rows{{"Lost Case"}}));
}

// While a run goes on: the busy pointer over the window and, under the
// buttons, the step under way; both gone when the run ends.
TEST(Fix, ARunShowsItsProgressAndTheBusyPointerUntilItEnds)
{
    Program program;
    ListPracticeWithLostCases(program, {7, 8, 9});
    TForm1& form = program.Form1;
    const int heightBefore = form.height();
    std::string progressDuringRun;
    bool busyDuringRun = false;
    UserScript script;
    ChooseThePractice(script, program);
    script
        .Then([&] {
            EXPECT_EQ(form.Progress->Label()->text(), "");
            form.CheckBox1->setChecked(true);
            PostClick(*form.Button1);
            // Seen when the run processes pending messages after its first row.
            QMetaObject::invokeMethod(
                &form,
                [&] {
                    progressDuringRun = form.Progress->Label()->text().toStdString();
                    busyDuringRun = form.cursor().shape() == Qt::BusyCursor;
                },
                Qt::QueuedConnection);
            return true;
        })
        .Then([&] {
            QMessageBox* box = ActiveMessageBox();
            if (!box) return false;
            EXPECT_EQ(form.Progress->Label()->text(), "") << "cleared before the completion box";
            EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
            QTest::keyClick(box, Qt::Key_Return);
            return true;
        });
    EXPECT_EQ(program.Run(script), Ending::ScriptDone);
    EXPECT_EQ(progressDuringRun.rfind("Cases: ", 0), 0u) << progressDuringRun;
    EXPECT_TRUE(busyDuringRun);
    EXPECT_EQ(form.Label2->text(), "3 orphaned cases and charts corrected.");
    EXPECT_EQ(form.height(), heightBefore);
    EXPECT_GE(form.Progress->Label()->geometry().top(), form.Button1->geometry().bottom()) << "under the buttons";
    EXPECT_LE(form.Progress->Label()->geometry().bottom(), form.height());
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The server keeps the run waiting, as the run tells its front end: the line
// under the buttons says so and for how long, painted at once, the window
// goes on with its events meanwhile, and the step's progress comes back when
// the server answers.
TEST(Fix, AServerThatKeepsTheRunWaitingIsShownUnderTheButtonsUntilItAnswers)
{
    Program program;
    program.root.CreateList({{"Main Street", program.root.CreatePracticeFolder("main")}});
    TForm1& form = program.Form1;
    RepairFrontEnd& run = form;
    UserScript script;
    ChooseThePractice(script, program);
    script.Then([&] {
        const QLabel& area = *form.Progress->Label();
        run.PassProgressed({RepairStep::Claims, false, 120, 333});
        EXPECT_EQ(area.text(), "Claims: 120 of 333");
        const PaintCounter painted(*form.Progress->Label());
        bool eventSeen = false;
        QMetaObject::invokeMethod(
            &form, [&] { eventSeen = true; }, Qt::QueuedConnection);
        run.WaitingForServer(5);
        EXPECT_EQ(area.text(), "Waiting for the server: no answer for 5 s");
        EXPECT_GT(painted.paints, 0) << "painted while the run waits";
        EXPECT_TRUE(eventSeen) << "the window's events go on while the run waits";
        run.WaitingForServer(6);
        EXPECT_EQ(area.text(), "Waiting for the server: no answer for 6 s");
        run.WaitingForServer(0);
        EXPECT_EQ(area.text(), "Claims: 120 of 333");
        return true;
    });
    EXPECT_EQ(program.Run(script), Ending::ScriptDone);
}

TEST(Fix, ProgressTextNamesTheStepAndGroupsTheDigits)
{
    const struct {
        PassProgress progress;
        const char* text;
    } cases[] = {
        {{RepairStep::Claims, false, 120000, 333287}, "Claims: 120,000 of 333,287"},
        {{RepairStep::ProcedureCodes, true}, "Procedure codes: searching"},
        {{RepairStep::Insurance, false, 999, 1000}, "Insurance carriers: 999 of 1,000"},
        {{RepairStep::Cases, false, 0, 1}, "Cases: 0 of 1"},
        {{RepairStep::Providers, false, 1234567, 10000000}, "Providers: 1,234,567 of 10,000,000"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressText(c.progress), c.text);
}

}  // namespace
