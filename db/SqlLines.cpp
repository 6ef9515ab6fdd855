/*
 * Cuts a statement into its lines and puts lines back together as the text sent to the engine.
 */
#include "db/SqlLines.h"

namespace {

const char* const LineEnd = "\r\n";

}  // namespace

std::vector<std::string> SqlLines(const std::string& statement)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The test is <= so that a final line end yields one more, empty line: "a\n" gives "a" and "".
    while (start <= statement.size()) {
        std::size_t end = statement.find('\n', start);
        if (end == std::string::npos) end = statement.size();
        std::string line = statement.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string JoinSqlLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + LineEnd;
    return text;
}
