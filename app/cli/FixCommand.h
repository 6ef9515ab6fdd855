// tolvane-cli fix: picks a practice, runs the ticked repair steps through the
// same repair run as the window, and prints the count lines.
#pragma once

#include <ostream>
#include <string>
#include <vector>

void RunFixCommand(const std::vector<std::string>& words, std::ostream& out);
