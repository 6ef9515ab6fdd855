// Plays the user's part while the program's message loop runs. Each step is
// tried whenever the loop is idle; it returns false while what it waits for
// (a window, a message box) is not there yet, and true once it has acted.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QMessageBox;
class QWidget;

enum class Ending {
    ProgramEnded,  // the program asked for termination
    ScriptDone,    // the program was still running after the last step
};

class UserScript {
public:
    using Step = std::function<bool()>;

    UserScript& Then(Step step);
    // A step that waits for the error or message box, notes its caption,
    // icon and text, and presses its OK button.
    UserScript& AnswerBox(std::string* text, const std::string& expectedCaption = "Tolvane");

    // Runs the message loop, calls `start` from inside it (as the program
    // shows its main window) and plays the steps alongside. Ends when the
    // program asks for termination, or when `start` has returned and every
    // step has been played.
    Ending Play(const std::function<void()>& start);

    int StepsPlayed() const { return FNext; }

private:
    std::vector<Step> FSteps;
    int FNext = 0;
};

// The modal window in front, or nullptr; the message box in front, or nullptr.
QWidget* ActiveModal();
QMessageBox* ActiveMessageBox();

// Runs the action at a later turn of the loop. A step whose action opens a
// modal window (a run ending in a message box, a click that fails) acts this
// way, so that the script stays free to answer the window.
void Soon(std::function<void()> action);

// Queues a left click on the control, delivered at the next processing of
// pending events, as a click the user makes while the program is busy.
void PostClick(QWidget& control);
