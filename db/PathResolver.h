// Resolution of connect paths written the way the practice list stores them.
// '\' and '/' both separate components. A relative path starts at the working
// directory, and "." and ".." are left to the operating system, which reads
// "dir/.." as the parent of what dir really is (the target's parent when dir
// is a symbolic link; nothing at all when dir is missing or a file). Letter
// case is only looked up for a component that does not exist as written: it
// then matches a directory entry regardless of case, and two entries that
// differ only in case are an error. The practice chooser upper-cases data
// paths, so on a case-sensitive file system "/TMP/ABC/PRACTICE1/MWDDF.ADD"
// still finds /tmp/abc/practice1/mwddf.add.
#pragma once

#include <filesystem>
#include <string>

// The existing entry the path names. Throws DbConnectError naming the path
// when it does not exist, is ambiguous, or cannot be reached (symbolic links
// in a loop, a file where the path needs a folder).
std::filesystem::path ResolveExistingPath(const std::string& path);
// The same, with `shownPath` named in the messages in place of `path`: for a
// path built by a rule, shown as the user knows it.
std::filesystem::path ResolveExistingPath(const std::string& path, const std::string& shownPath);

// A path for a new entry: its parent directory resolved as above (the working
// directory when the path has no parent part), its last component kept as
// written. Throws DbError when the parent does not exist, the last component
// is "." or "..", or the entry already exists in any letter case.
std::filesystem::path ResolveNewPath(const std::string& path);
