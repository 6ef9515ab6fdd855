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

ConsoleFrontEnd::ConsoleFrontEnd(std::set<RepairStep> ticked, bool listPlaceholders, std::ostream& out)
    : FTicked(std::move(ticked)), FListPlaceholders(listPlaceholders), FOut(out)
{
}

bool ConsoleFrontEnd::IsTicked(RepairStep step) { return FTicked.count(step) > 0; }

void ConsoleFrontEnd::WriteStatusLine(RepairStep, const std::string& text) { FOut << text << std::endl; }

void ConsoleFrontEnd::PlaceholderInserted(const Placeholder& placeholder)
{
    WriteField(FOut, placeholder.table);
    for (const std::string& key : placeholder.keys) {
        FOut << '\t';
        WriteField(FOut, key);
    }
    FOut << '\n';
}
