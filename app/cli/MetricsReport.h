// check --metrics FILE: the result of a check in the Prometheus text format,
// for a node exporter's textfile collector, which reads every *.prom file of
// its folder. Each family a gauge, with its HELP and TYPE lines:
//
//   tolvane_check_orphans{practice="Main Street",step="cases"} 3
//       per practice and step that ran
//   tolvane_check_damaged{practice="Main Street"} 0   (1: its file is damaged)
//   tolvane_check_success{practice="Main Street"} 1   (0: the check could not
//       give its answer; a damaged file is an answer)
//   tolvane_check_duration_seconds 1.25               the whole check
//   tolvane_check_last_run_timestamp_seconds 1.7e9    when it ended
//
// A practice is named as the practice list names it, or by its dictionary's
// path. The file is replaced whole: written beside FILE under a temporary
// name, flushed to the disk, then renamed over it, so that the collector
// never reads half a file.
#pragma once

#include "repair/RunRecord.h"

#include <string>
#include <vector>

// The text of the file: `seconds` the check took, `endedAt` in seconds since 1970.
std::string MetricsText(const std::vector<RunRecord>& records, double seconds, double endedAt);

// Replaces `path` with `text` as a whole; throws, with the user's message,
// when it cannot (and leaves the file as it was).
void ReplaceMetricsFile(const std::string& path, const std::string& text);
