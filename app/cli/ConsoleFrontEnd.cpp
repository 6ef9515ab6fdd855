#include "app/cli/ConsoleFrontEnd.h"

#include <algorithm>
#include <iterator>

namespace {

// How a listed field writes the characters that would otherwise end the
// field or the line, and the escape character itself.
struct Escape {
    char character;
    const char* written;
};
const Escape kEscapes[] = {{'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\\', "\\\\"}};

void WriteField(std::ostream& out, const std::string& field)
{
    for (char c : field) {
        const Escape* escape =
            std::find_if(std::begin(kEscapes), std::end(kEscapes), [c](const Escape& e) { return e.character == c; });
        if (escape != std::end(kEscapes))
            out << escape->written;
        else
            out << c;
    }
}

}  // namespace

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
    WriteField(FOut, placeholder.table);
    for (const std::string& key : placeholder.keys) {
        FOut << '\t';
        WriteField(FOut, key);
    }
    FOut << '\n';
}

void ConsoleFrontEnd::PassProgressed(const PassProgress& progress) { FProgress->Show(progress); }
