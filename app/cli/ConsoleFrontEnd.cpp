#include "app/cli/ConsoleFrontEnd.h"

ConsoleFrontEnd::ConsoleFrontEnd(std::set<RepairStep> ticked, bool listPlaceholders, std::ostream& out)
    : FTicked(std::move(ticked)), FListPlaceholders(listPlaceholders), FOut(out)
{
}

bool ConsoleFrontEnd::IsTicked(RepairStep step)
{
    return FTicked.count(step) > 0;
}

void ConsoleFrontEnd::WriteStatusLine(RepairStep, const std::string& text)
{
    FOut << text << std::endl;
}

void ConsoleFrontEnd::PlaceholderInserted(const Placeholder& placeholder)
{
    if (!FListPlaceholders)
        return;
    FOut << placeholder.table;
    for (const std::string& key : placeholder.keys)
        FOut << '\t' << key;
    FOut << '\n';
}
