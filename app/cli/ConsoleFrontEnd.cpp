#include "app/cli/ConsoleFrontEnd.h"

#include "db/PrintableText.h"
#include "repair/RepairTexts.h"

ConsoleFrontEnd::ConsoleFrontEnd(std::set<RepairStep> ticked, bool listPlaceholders, std::ostream& out,
                                 ProgressLine* progress)
    : FTicked(std::move(ticked)), FListPlaceholders(listPlaceholders), FOut(out), FProgress(progress)
{
}

bool ConsoleFrontEnd::IsTicked(RepairStep step) { return FTicked.count(step) > 0; }

void ConsoleFrontEnd::WriteStatusLine(RepairStep, const std::string& text)
{
    if (FProgress) FProgress->Clear();
    FOut << text << std::endl;
}

void ConsoleFrontEnd::PlaceholderInserted(const Placeholder& placeholder)
{
    if (FProgress) FProgress->Clear();
    FOut << EscapedField(placeholder.table);
    for (const std::string& key : placeholder.keys) {
        FOut << '\t';
        FOut << EscapedField(key);
    }
    FOut << '\n';
}

void ConsoleFrontEnd::PassProgressed(const PassProgress& progress) { FProgress->Show(progress); }

void ConsoleFrontEnd::PracticeCopied(const std::string& copyPath)
{
    if (FProgress) FProgress->Clear();
    FOut << kPracticeCopiedLine << EscapedField(copyPath) << std::endl;
}
