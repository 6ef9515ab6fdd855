// How every handler the framework calls (the slot of a button's signal, a
// show event, a key handler, the grid's double-click) deals with errors: it
// does its work through RunReportingErrors. An error the work throws ends
// the work, the work's cleanup runs on the way out, and then the error box
// shows the error's message; the handler itself returns to the framework
// normally. No exception may travel back into the framework's code, whose
// signal dispatch and event delivery do not let exceptions pass.
#pragma once

#include <functional>

// Runs `work`; an error it throws is shown in the error box once the work
// has unwound. An exception that is not an error of this program (no
// std::exception) ends the program here, at once and by a defined road,
// rather than inside the framework.
void RunReportingErrors(const std::function<void()>& work) noexcept;
