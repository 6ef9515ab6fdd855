// What Tolvane's programs write on standard output and standard error: UTF-8
// text with '\n' line ends, byte for byte the same on every system, so that
// scripts read the same lines on Linux and on Windows.
#pragma once

// On Windows: the streams written as they are (no "\r\n" for '\n'), and a
// console told to show and read UTF-8 rather than the system's code page.
// Elsewhere nothing needs doing. Call first thing in main.
void PrepareStandardStreams();
