// The two message boxes of the program, both modal, centred on the screen,
// with the application title as caption and one OK button.
#pragma once

#include <string>

// The error box: a stop icon and the error's message with the full-stop rule of ErrorText.h.
void ShowErrorBox(const std::string& message);

// A message without icon, whose OK button Enter and Esc also press.
void ShowMessage(const std::string& message);
