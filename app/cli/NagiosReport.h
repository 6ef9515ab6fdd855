// check --nagios: the result of a check as a monitoring plugin gives it, for
// Nagios, Icinga and the systems that call their plugins: one status line,
// "TOLVANE <STATE> - <what was found> | <performance data>", and the exit
// code of its state (0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN). A practice is
// OK when nothing was found, WARNING when orphans were found, CRITICAL when
// its file is damaged, UNKNOWN when the check could not run. The
// performance data holds one value per step that ran, its warning
// threshold 1 and its minimum 0 ("cases=3;1;;0"). For every practice of the
// list: the worst state (CRITICAL, UNKNOWN, WARNING, OK) with a summary on
// the first line, the steps of each practice in its data ("'Main Street
// cases'=3;1;;0"), then one line per practice.
#pragma once

#include "repair/RunRecord.h"

#include <string>
#include <vector>

enum class PluginState { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

struct PluginReport {
    PluginState state = PluginState::Ok;
    std::string text;  // the status line, and with every practice the further lines, each ending in '\n'

    int ExitCode() const { return static_cast<int>(state); }
};

// `every` when the practices are those of the practice list (one or more).
PluginReport NagiosReport(const std::vector<RunRecord>& records, bool every);
// A check that could not run at all: the practice list unread, or the
// command not understood.
PluginReport UnknownReport(const std::string& error);
