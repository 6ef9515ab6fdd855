// tolvane-cli demo: creates a demo root data directory full of orphans.
#pragma once

#include <ostream>
#include <string>
#include <vector>

void RunDemoCommand(const std::vector<std::string>& words, std::ostream& out);
