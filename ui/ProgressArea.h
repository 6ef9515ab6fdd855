// The area below the main window's buttons that shows, while a run goes on,
// the step under way and how far it has come ("Claims: 120,000 of 333,287",
// or "Claims: searching" while its search is made). It is updated at most ten
// times a second from the progress the run reports, and cleared when the run
// ends. While the server keeps the run waiting, it says so and for how long
// ("Waiting for the server: no answer for 7 s"), then shows the step's
// progress again. It is no designed control: the window grows by it, and
// nothing designed moves.
#pragma once

#include "repair/ProgressPace.h"
#include "ui/DesignLayout.h"

#include <string>

class QLabel;
class QWidget;

class ProgressArea {
public:
    // Creates the area's label in `window`, under the buttons.
    ProgressArea(QWidget& window, const DesignScale& scale);

    // The design height of a window that has the area under `clientHeight`.
    static int GrownHeight(int clientHeight);

    void Show(const PassProgress& progress);
    // In place of the progress, how long the server has been silent
    // (RepairFrontEnd::WaitingForServer); 0 brings the progress back.
    void ShowServerWait(int seconds);
    void Clear();
    QLabel* Label() const { return FLabel; }

private:
    void ShowText(const std::string& text);

    QLabel* FLabel;  // owned by the window
    ProgressPace FPace;
    std::string FProgress;  // the progress last shown
};
