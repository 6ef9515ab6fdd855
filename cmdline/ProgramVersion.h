// Tolvane's version, as the build sets it (the project version in the
// top-level CMakeLists.txt, the one place it is written).
#pragma once

extern const char* const kTolvaneVersion;
