// How the steps of the repair run are named outside the window's captions:
// in words, for a progress line ("procedure codes"), and as a key, for
// machine-readable output and the system log ("procedures", as the option
// of tolvane-cli fix that ticks the step).
#pragma once

#include "repair/RepairFrontEnd.h"

inline const char* StepWords(RepairStep step)
{
    switch (step) {
    case RepairStep::Cases: return "cases";
    case RepairStep::Charts: return "charts";
    case RepairStep::ProcedureCodes: return "procedure codes";
    case RepairStep::Claims: return "claims";
    case RepairStep::Insurance: return "insurance carriers";
    case RepairStep::Providers: return "providers";
    }
    return "";
}

inline const char* StepKey(RepairStep step)
{
    switch (step) {
    case RepairStep::Cases: return "cases";
    case RepairStep::Charts: return "charts";
    case RepairStep::ProcedureCodes: return "procedures";
    case RepairStep::Claims: return "claims";
    case RepairStep::Insurance: return "insurance";
    case RepairStep::Providers: return "providers";
    }
    return "";
}
