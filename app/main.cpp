// Tolvane: repairs orphaned references in a practice's database. Creates
// the main window and the practice chooser, then runs the message loop; the
// main window asks for a practice when it first shows.
#include "ui/TolvaneApplication.h"
#include "ui/Unit1.h"
#include "ui/frmChoosePracticefrm.h"

#include <QTimer>

int main(int argc, char** argv)
{
    TolvaneApplication application(argc, argv);  // also sets the title "Tolvane"
    TForm1 Form1;
    TfrmChoosePractice frmChoosePractice;
    Form1.UsePracticeChooser(frmChoosePractice);
    // Shown from inside the loop: a termination asked for while showing
    // (no practice chosen) must find the loop running.
    QTimer::singleShot(0, &Form1, &QWidget::show);
    return application.exec();
}
