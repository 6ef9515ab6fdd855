// tolvane-cli demo: creates a demo root data directory full of orphans.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

#include <ostream>

const CommandSyntax& DemoSyntax();
void RunDemoCommand(const Arguments& arguments, std::ostream& out);
