// The repair run's front end on a terminal: the ticked steps come from the
// command line, each count line is printed as the run writes it (for check,
// with "found." in place of its last word, "corrected."), and with
// --list each placeholder is printed as a tab-separated line before it (a
// tab, line feed, carriage return or backslash in a field written as \t, \n,
// \r or \\, so that a field can neither end early nor start a line). Given a
// progress line, it shows there how far each pass has come and how long the
// server keeps the run waiting, and clears it before it prints anything.
// Given a folder for a copy of the practice, it prints the copy's path
// before the first count line.
#pragma once

#include "app/cli/ProgressLine.h"
#include "repair/RepairFrontEnd.h"

#include <ostream>
#include <set>
#include <string>

// What a count line says of its orphans: fix's "corrected." (the window's
// line as it is), or check's "found.".
enum class CountWording { Corrected, Found };

class ConsoleFrontEnd : public RepairFrontEnd {
public:
    ConsoleFrontEnd(std::set<RepairStep> ticked, bool listPlaceholders, CountWording wording, std::ostream& out,
                    ProgressLine* progress = nullptr);

    bool IsTicked(RepairStep step) override;
    void WriteStatusLine(RepairStep step, const std::string& text) override;
    void ProcessPendingMessages() override {}
    bool ListsPlaceholders() override { return FListPlaceholders; }
    void PlaceholderInserted(const Placeholder& placeholder) override;
    bool ShowsProgress() override { return FProgress != nullptr; }
    void PassProgressed(const PassProgress& progress) override;
    void WaitingForServer(int seconds) override;

    // fix --backup: the folder the copy goes into, and the line that names the copy.
    void SetCopyFolder(std::string folder) { FCopyFolder = std::move(folder); }
    std::string CopyFolder() override { return FCopyFolder; }
    void PracticeCopied(const std::string& copyPath) override;

private:
    std::set<RepairStep> FTicked;
    bool FListPlaceholders;
    CountWording FWording;
    std::ostream& FOut;
    ProgressLine* FProgress;
    std::string FCopyFolder;
};
