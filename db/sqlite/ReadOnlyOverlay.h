// The engine's way to a data dictionary that a link must never change (a
// check, a dry run): a file system of the engine's (a VFS) over the usual
// one, which opens the database file for reading only and keeps every page
// the engine writes in memory, in front of the file. The engine works as on
// a file it may write, so a rehearsal runs as it always does, its column
// switches and placeholders included, while the file stays as it is, byte for
// byte: the system itself refuses any write to it. Read rights on the file
// (and search rights on its folder) are all it takes.
//
// - The pages written live only while the engine holds its lock on the file:
//   when it lets the file go, they are dropped, and it reads the file afresh.
//   On the file itself only the shared (reading) lock is ever taken, so
//   other programs go on reading it, and a writer waits for the rehearsal
//   to end, as it would for any long reading.
// - The link keeps its journal in memory (PRAGMA journal_mode = MEMORY, set
//   when it is opened): no file is made beside the practice. A journal that
//   another program left beside it (it ended while writing) is never played
//   back nor removed from here: the engine reports it, and the next program
//   that writes the practice rolls it back.
// - Nothing is ever deleted through it; temporary files (sorting, statement
//   journals) are the usual VFS's, in the temporary folder.
#pragma once

// The VFS's name for sqlite3_open_v2, registered on first use (not as the default).
const char* ReadOnlyOverlayVfs();
