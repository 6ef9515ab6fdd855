// The machine the figures were measured on, as docs/performance.md gives it.
#pragma once

#include <string>

// E.g. "2 processors, AMD EPYC, Debian 12.11"; parts the system does not tell are left out.
std::string DescribeMachine();

// The system's load average over the last minute (/proc/loadavg): how busy
// the machine was while a run was timed.
double LoadAverage();
