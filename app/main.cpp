// Tolvane: repairs orphaned references in a practice's database. Creates
// the main window and the practice chooser, then runs the message loop; the
// main window asks for a practice when it first shows.
#include "cmdline/CommandLine.h"
#include "cmdline/ProgramAnswers.h"
#include "cmdline/ProgramIdentity.h"
#include "cmdline/ProgramWords.h"
#include "cmdline/StandardStreams.h"
#include "ui/TolvaneApplication.h"
#include "ui/Unit1.h"
#include "ui/frmChoosePracticefrm.h"

#include <QIcon>
#include <QTimer>

namespace {

const char* const kRootOption = "--root";

const CommandSyntax& WindowSyntax()
{
    static const CommandSyntax syntax = {
        {{"tolvane", {"[--root DIR]"}}, {"tolvane", {"--help | --version"}}},
        "",
        "Repairs orphaned references in a practice's database. Lists the practices of\n"
        "the practice-management system; pick one, tick what to search for and press\n"
        "Fix. tolvane-cli does the same from a terminal.\n"
        "\n"
        "Qt's own options (such as -platform and -style) are taken too.",
        {{kRootOption, "DIR",
          "the root data directory whose practices to list; when\n"
          "given, your settings are not read"},
         VersionOption()},
    };
    return syntax;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareStandardStreams();
    // --help and --version are answered before the window system is reached,
    // so that they work without a display too. Any other word is read once
    // Qt has taken its own options out of argv.
    if (AsksForHelpOrVersion(WindowSyntax(), ProgramWords(argc, argv)))
        return *AnswerCommandLine(WindowSyntax(), ProgramWords(argc, argv));
    TolvaneApplication application(argc, argv);  // also sets the title "Tolvane"
    // The desktop shows the windows with the menu entry's name and icon.
    QGuiApplication::setDesktopFileName(kTolvaneDesktopId);
    QGuiApplication::setWindowIcon(QIcon::fromTheme(kTolvaneDesktopId));
    const std::vector<std::string> words = ProgramWords(argc, argv);
    if (const auto answered = AnswerCommandLine(WindowSyntax(), words)) return *answered;
    const Arguments arguments = ReadCommandLine(WindowSyntax(), words);  // understood, as just seen

    TForm1 Form1;
    TfrmChoosePractice frmChoosePractice;
    if (const auto root = arguments.Value(kRootOption)) frmChoosePractice.UseRootDataPath(*root);
    Form1.UsePracticeChooser(frmChoosePractice);
    // Shown from inside the loop: a termination asked for while showing
    // (no practice chosen) must find the loop running.
    QTimer::singleShot(0, &Form1, &QWidget::show);
    return application.exec();
}
