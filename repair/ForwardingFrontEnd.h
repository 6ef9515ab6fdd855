// A front end that stands between the run and another front end and passes
// everything on to it; a class that watches or holds back part of what the
// run reports overrides only that part.
#pragma once

#include "repair/RepairFrontEnd.h"

class ForwardingFrontEnd : public RepairFrontEnd {
public:
    explicit ForwardingFrontEnd(RepairFrontEnd& inner) : FInner(inner) {}

    bool IsTicked(RepairStep step) override { return FInner.IsTicked(step); }
    void WriteStatusLine(RepairStep step, const std::string& text) override { FInner.WriteStatusLine(step, text); }
    void ProcessPendingMessages() override { FInner.ProcessPendingMessages(); }
    bool ListsPlaceholders() override { return FInner.ListsPlaceholders(); }
    void PlaceholderInserted(const Placeholder& placeholder) override { FInner.PlaceholderInserted(placeholder); }
    bool ShowsProgress() override { return FInner.ShowsProgress(); }
    void PassProgressed(const PassProgress& progress) override { FInner.PassProgressed(progress); }
    void WaitingForServer(int seconds) override { FInner.WaitingForServer(seconds); }
    void StepEnded(const StepOutcome& outcome) override { FInner.StepEnded(outcome); }
    std::string CopyFolder() override { return FInner.CopyFolder(); }
    void PracticeCopied(const std::string& copyPath) override { FInner.PracticeCopied(copyPath); }
    void StructureChecked(const StructureOutcome& outcome) override { FInner.StructureChecked(outcome); }

protected:
    RepairFrontEnd& Inner() { return FInner; }

private:
    RepairFrontEnd& FInner;
};
