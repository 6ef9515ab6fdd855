// Resolution of connect paths written the way the practice list stores them:
// '\' and '/' both separate components, and each component matches a
// directory entry regardless of letter case (an entry of the exact spelling
// wins; two entries that differ only in letter case are an error). The
// practice chooser upper-cases data paths, so on a case-sensitive file system
// "/TMP/ABC/PRACTICE1/MWDDF.ADD" still finds /tmp/abc/practice1/mwddf.add.
#pragma once

#include <filesystem>
#include <string>

// The existing entry the path names. Throws DbConnectError naming the path
// when it does not exist or is ambiguous.
std::filesystem::path ResolveExistingPath(const std::string& path);

// A path for a new entry: its parent directory resolved as above, its last
// component kept as written. Throws DbError when the parent does not exist
// or the entry already does.
std::filesystem::path ResolveNewPath(const std::string& path);
