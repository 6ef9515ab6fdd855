// The program's two windows, wired as the program wires them, over a
// practice-management system of its own in a temporary folder.
#pragma once

#include "tests/ui/PracticeRoot.h"
#include "tests/ui/QStringPrinter.h"
#include "tests/ui/UserScript.h"
#include "ui/Unit1.h"
#include "ui/frmChoosePracticefrm.h"

#include <QWindow>

struct Program {
    Program() { Form1.UsePracticeChooser(frmChoosePractice); }

    // Runs the program, the main window shown from inside the message loop,
    // with the script playing the user.
    Ending Run(UserScript& script)
    {
        return script.Play([this] { Form1.show(); });
    }

    bool ChooserOpen() const { return ActiveModal() == &frmChoosePractice; }
    // The main window is on the screen (not merely being shown, as it is
    // while its show event asks for the practice).
    bool MainWindowOnScreen() const { return Form1.windowHandle() && Form1.windowHandle()->isVisible(); }
    // The main window is on the screen with no modal window in front of it.
    bool MainWindowReady() const { return MainWindowOnScreen() && ActiveModal() == nullptr; }

    PracticeRoot root;
    TForm1 Form1;
    TfrmChoosePractice frmChoosePractice;
};
