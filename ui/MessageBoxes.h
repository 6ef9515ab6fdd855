// The message boxes of the program, all modal, centred on the screen, with
// the application title as caption and one OK button.
#pragma once

#include <string>

// The error box: a stop icon and the error's message with the full-stop rule of ErrorText.h.
void ShowErrorBox(const std::string& message);

// A message without icon, whose OK button Enter and Esc also press.
void ShowMessage(const std::string& message);

// A warning after a run that completed: a warning icon, and the same button.
void ShowWarning(const std::string& message);
