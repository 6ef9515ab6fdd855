// Holds back what the run tells its front end of each step (its
// placeholders, its outcome, its count line) until the run may stand by it:
// until the step is committed for good, after the structure check of the
// practice has found the file whole (RunStructureCheck.h). A run that then
// stops for damage has told nothing of steps it did not keep. What the
// passes report as they go (pending events, progress, the options) goes
// through at once.
#pragma once

#include "repair/ForwardingFrontEnd.h"
#include "repair/PlaceholderBuffer.h"

#include <deque>
#include <functional>
#include <vector>

class HeldNotices : public ForwardingFrontEnd {
public:
    explicit HeldNotices(RepairFrontEnd& frontEnd);

    // The placeholders of the step under way, held until its outcome comes.
    void PlaceholderInserted(const Placeholder& placeholder) override;
    void StepEnded(const StepOutcome& outcome) override;
    void WriteStatusLine(RepairStep step, const std::string& text) override;

    // Hands everything held to the front end, in the order it came. The
    // placeholders of a step that never ended (it failed) are never handed on.
    void Release();

private:
    std::deque<PlaceholderBuffer> FPlaceholders;  // per step; the last one is the step under way's
    std::vector<std::function<void()>> FHeld;
};
