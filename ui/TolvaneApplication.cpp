#include "ui/TolvaneApplication.h"

#include "ui/MessageBoxes.h"

#include <exception>

namespace {
const char* const kApplicationTitle = "Tolvane";
}

TolvaneApplication::TolvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Only the title: a display name would be appended to every window caption.
    setApplicationName(kApplicationTitle);
    // The program ends when the main window asks for it, never because the
    // last visible window closed (the chooser closes before the main window shows).
    setQuitOnLastWindowClosed(false);
}

bool TolvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
        return true;
    }
}
