#include "ui/TolvaneApplication.h"

#include "ui/MessageBoxes.h"

#include <QtGlobal>

#include <exception>

namespace {
const char* const kApplicationTitle = "Tolvane";
}

TolvaneApplication::TolvaneApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Only the title: a display name would be appended to every window caption.
    setApplicationName(kApplicationTitle);
    // The program ends when the main window asks for it, never because the
    // last visible window closed (the chooser closes before the main window shows).
    setQuitOnLastWindowClosed(false);
}

bool TolvaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // A last resort that should never be reached: every handler reports
        // its own errors (ui/HandlerErrors.h). An error found here has already
        // passed through the framework's event delivery, which is not made
        // for it: it is logged as the fault it is, and the user still sees
        // the error rather than a vanished program.
        qCritical("An error escaped its event handler: %s", error.what());
        ShowErrorBox(error.what());
        return true;
    }
}
