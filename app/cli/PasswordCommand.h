// tolvane-cli set-password: reads the dictionary password and keeps it in the
// platform's secret store. The password is never printed.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

#include <iostream>

const CommandSyntax& SetPasswordSyntax();
void RunSetPasswordCommand(const Arguments& arguments, std::istream& in, std::ostream& out);
