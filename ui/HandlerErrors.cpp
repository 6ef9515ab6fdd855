#include "ui/HandlerErrors.h"

#include "ui/MessageBoxes.h"

#include <exception>
#include <string>

void RunReportingErrors(const std::function<void()>& work) noexcept
{
    std::string message;
    try {
        work();
        return;
    } catch (const std::exception& error) {
        message = error.what();
    }
    // Outside the catch block: the box runs a message loop of its own, and
    // the exception object is gone by then.
    ShowErrorBox(message);
}
