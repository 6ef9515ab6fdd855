// tolvane-cli set-password: reads the dictionary password and keeps it in the
// platform's secret store. The password is never printed.
#pragma once

#include <iostream>
#include <string>
#include <vector>

void RunSetPasswordCommand(const std::vector<std::string>& words, std::istream& in, std::ostream& out);
