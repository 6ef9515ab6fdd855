#include "app/cli/SqlCommand.h"

#include "app/cli/PasswordOption.h"
#include "cmdline/UsageError.h"
#include "db/PrintableText.h"
#include "db/SqlLines.h"
#include "db/TDbConnection.h"
#include "db/TDbQuery.h"
#include "practice/PracticeLogin.h"

namespace {

// What stands for NULL, as in PostgreSQL's text format: an empty text is
// an empty field, and a backslash in a value is always written doubled.
const char* const kNullField = "\\N";

// A header line of column names, then one line per row; fields are
// separated by tabs and escaped as --list escapes them.
void PrintResult(const TDbQuery& query, std::ostream& out)
{
    for (int column = 0; column < query.FieldCount(); ++column)
        out << (column ? "\t" : "") << EscapedField(query.FieldName(column));
    out << '\n';
    for (int row = 0; row < query.RecordCount(); ++row) {
        for (int column = 0; column < query.FieldCount(); ++column) {
            out << (column ? "\t" : "");
            out << (query.CellIsNull(row, column) ? kNullField : EscapedField(query.CellAsText(row, column)));
        }
        out << '\n';
    }
}

// The statement: the words after the connect path (the first positional
// word), each as it is, joined by blanks.
std::string Statement(const std::vector<std::string>& positional)
{
    std::string statement = positional.at(1);
    for (std::size_t word = 2; word < positional.size(); ++word) statement += " " + positional[word];
    return statement;
}

}  // namespace

const CommandSyntax& SqlSyntax()
{
    static const CommandSyntax syntax = {
        {{"tolvane-cli sql", {"[--password-file FILE] CONNECT_PATH STATEMENT..."}}},
        "runs one statement and prints its result",
        "Runs one statement on a connect path (a data dictionary, MWDDF.ADD, or a\n"
        "directory of free tables, such as the root data directory) and prints a\n"
        "result as tab-separated rows under a header line. Within a value a tab is\n"
        "written \\t, a line feed \\n, a carriage return \\r and a backslash \\\\; NULL\n"
        "is written \\N, as in PostgreSQL's text format. Every word after\n"
        "CONNECT_PATH belongs to the statement, taken as it is and joined to the next\n"
        "by a blank, so a statement may start with \"--\".",
        {PasswordFileOption()},
        false,
    };
    return syntax;
}

void RunSqlCommand(const Arguments& arguments, std::ostream& out)
{
    if (arguments.Positional().size() < 2) throw UsageError("sql needs a connect path and a statement");

    TDbConnection connection("connection");
    SetUpPracticeLogin(connection);
    PresentPassword(arguments, connection);
    connection.SetConnectPath(arguments.Positional()[0]);

    TDbQuery query("sql", connection, SqlLines(Statement(arguments.Positional())));
    query.Open();
    if (query.FieldCount() > 0) PrintResult(query, out);
    out.flush();
}
