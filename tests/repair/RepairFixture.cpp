#include "tests/repair/RepairFixture.h"

#include "db/TDbQuery.h"
#include "demo/PracticeSchema.h"

#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& sql)
{
    std::vector<std::string> lines;
    std::istringstream in(sql);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

}  // namespace

PracticeDatabase::PracticeDatabase() : FPath(FDir.file("MWDDF.ADD"))
{
    CreatePracticeDictionary(FPath);
    FConnection.SetConnectPath(FPath);
}

void PracticeDatabase::Exec(const std::string& sql)
{
    TDbQuery query("fixture", FConnection, Lines(sql));
    query.ExecSQL();
}

Rows PracticeDatabase::Query(const std::string& sql)
{
    TDbQuery query("fixture", FConnection, Lines(sql));
    query.Open();
    Rows rows;
    for (int row = 0; row < query.RecordCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < query.FieldCount(); ++column)
            rows.back().push_back(query.CellAsText(row, column));
    }
    return rows;
}

void PracticeDatabase::WithNumbersWritable(const std::string& table, const std::string& column,
                                           const std::vector<std::string>& sqls)
{
    Exec("Alter Table " + table + "\nAlter Column [" + column + "] [" + column + "] integer");
    for (const std::string& sql : sqls)
        Exec(sql);
    Exec("Alter Table " + table + "\nAlter Column [" + column + "] [" + column + "] Autoinc");
}

void PracticeDatabase::AddCase(int number, const std::string& chart, const std::string& carrier1,
                               const std::string& carrier2, const std::string& carrier3)
{
    WithNumbersWritable("MWCAS", "Case Number",
                        {"Insert Into MWCAS (\"Case Number\", \"Chart Number\", \"Insurance Carrier #1\", "
                         "\"Insurance Carrier #2\", \"Insurance Carrier #3\") Values (" +
                         std::to_string(number) + ", " + Quoted(chart) + ", " + Quoted(carrier1) + ", " +
                         Quoted(carrier2) + ", " + Quoted(carrier3) + ")"});
}

void PracticeDatabase::AddClaim(int number, const std::string& chart, int caseNumber)
{
    WithNumbersWritable("MWCLA", "Claim Number",
                        {"Insert Into MWCLA (\"Claim Number\", \"Chart Number\", \"Case Number\") Values (" +
                         std::to_string(number) + ", " + Quoted(chart) + ", " + std::to_string(caseNumber) + ")"});
}

void PracticeDatabase::AddTransaction(const std::string& chart, int caseNumber, const std::string& procedure,
                                      const std::string& type, const std::string& provider, int claim)
{
    Exec("Insert Into MWTRN (\"Chart Number\", \"Case Number\", \"Procedure Code\", \"Transaction Type\", "
         "\"Attending Provider\", \"Claim Number\") Values (" +
         Quoted(chart) + ", " + std::to_string(caseNumber) + ", " + Quoted(procedure) + ", " + Quoted(type) + ", " +
         Quoted(provider) + ", " + std::to_string(claim) + ")");
}

RecordingFrontEnd RunRepair(const std::string& dictionaryPath, std::set<RepairStep> ticked, RepairMode mode)
{
    TDbConnection datapath("datapath");
    datapath.SetUserName("user");
    datapath.SetConnectPath(dictionaryPath);
    RepairRun run(datapath);
    RecordingFrontEnd frontEnd(std::move(ticked));
    run.Execute(frontEnd, mode);
    return frontEnd;
}
