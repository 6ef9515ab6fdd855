// Tolvane's version and the name of its desktop entry, as the build sets them
// (the top-level CMakeLists.txt, the one place each is written).
#pragma once

extern const char* const kTolvaneVersion;
extern const char* const kTolvaneDesktopId;  // the desktop entry's name without ".desktop"
