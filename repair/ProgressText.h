// How far a pass has come, in the window's words: "Claims: 120,000 of
// 333,287", or "Procedure codes: searching" while its search is made; and
// what the window and the terminal show in its place while the server keeps
// the run waiting.
#pragma once

#include "repair/RepairFrontEnd.h"

#include <string>

std::string ProgressText(const PassProgress& progress);

// "Waiting for the server: no answer for 7 s"
std::string ServerWaitText(int seconds);

// Thousands separated by commas: 1000000 gives "1,000,000".
std::string WithThousands(long long number);
