#include "repair/HeldNotices.h"

HeldNotices::HeldNotices(RepairFrontEnd& frontEnd) : ForwardingFrontEnd(frontEnd)
{
    FPlaceholders.emplace_back(frontEnd);
}

void HeldNotices::PlaceholderInserted(const Placeholder& placeholder)
{
    FPlaceholders.back().PlaceholderInserted(placeholder);
}

void HeldNotices::StepEnded(const StepOutcome& outcome)
{
    PlaceholderBuffer& ended = FPlaceholders.back();
    FHeld.push_back([&ended] { ended.Release(); });
    FHeld.push_back([this, outcome] { Inner().StepEnded(outcome); });
    FPlaceholders.emplace_back(Inner());
}

void HeldNotices::WriteStatusLine(RepairStep step, const std::string& text)
{
    FHeld.push_back([this, step, text] { Inner().WriteStatusLine(step, text); });
}

// Each notice is handed on once: a front end that fails on one is not told
// it again, nor those after it.
void HeldNotices::Release()
{
    std::vector<std::function<void()>> held;
    held.swap(FHeld);
    for (const std::function<void()>& notice : held) notice();
    while (FPlaceholders.size() > 1) FPlaceholders.pop_front();
}
