/*
 * Reads the practice list of a root data directory, finds one practice's data path in it, and
 * finds the dictionary file that belongs to a data path. Each call of ListedPractices opens the
 * list afresh, and DataPathOfPractice searches those rows, so nothing is remembered between calls.
 * A name that stands in the list more than once is refused, not settled by taking the first row.
 */
#include "app/cli/PracticeLookup.h"

#include "app/cli/EnglishList.h"
#include "db/FilePaths.h"
#include "db/PathResolver.h"
#include "db/TDbConnection.h"
#include "db/TDbQuery.h"
#include "practice/DictionaryFileName.h"
#include "practice/PracticeList.h"
#include "practice/RootDataPath.h"

#include <stdexcept>
#include <vector>

namespace {

// 'a', 'b' and 'c'
std::string QuotedList(const std::vector<std::string>& texts)
{
    std::vector<std::string> quoted;
    for (const std::string& text : texts) quoted.push_back("'" + text + "'");
    return EnglishList(quoted);
}

// Called only with 2 or more: 2 gives "twice" and 3 gives "3 times".
std::string TimesListed(std::size_t count) { return count == 2 ? "twice" : std::to_string(count) + " times"; }

}  // namespace

std::vector<ListedPractice> ListedPractices(const std::string& rootDataPath)
{
    TDbConnection connection("DbConnectionRootDataPath");
    connection.SetConnectPath(rootDataPath);
    TDbQuery list("MWDBLIST", connection, kPracticeListStatement);
    list.Open();
    std::vector<ListedPractice> practices;
    // The rows are collected here because the query and its connection end with this function.
    for (list.First(); !list.Eof(); list.Next())
        practices.push_back({list.FieldAsText("Dataset Name"), list.FieldAsText("Data Path")});
    return practices;
}

std::string DataPathOfPractice(const std::string& rootDataPath, const std::string& datasetName)
{
    std::string names;
    std::vector<std::string> dataPaths;  // of every row with the name
    for (const ListedPractice& practice : ListedPractices(rootDataPath)) {
        // The name must match exactly, capitals included. The names that do not match are gathered
        // for the last error: rows A and B give "A, B".
        if (practice.name == datasetName)
            dataPaths.push_back(practice.dataPath);
        else
            names += (names.empty() ? "" : ", ") + practice.name;
    }
    // Checked before the empty data path, so a name listed twice is reported as such even when one
    // of its rows has no path.
    if (dataPaths.size() > 1)
        throw std::runtime_error("The practice '" + datasetName + "' is listed " + TimesListed(dataPaths.size()) +
                                 " in " + rootDataPath + ", with the data paths " + QuotedList(dataPaths) +
                                 "; give the MWDDF.ADD of the one to repair with --dictionary");
    if (dataPaths.size() == 1) {
        if (dataPaths.front().empty()) throw std::runtime_error("The practice '" + datasetName + "' has no data path");
        return dataPaths.front();
    }
    if (names.empty())
        throw std::runtime_error("No practice named '" + datasetName + "': the practice list in " + rootDataPath +
                                 " is empty.");
    throw std::runtime_error("No practice named '" + datasetName + "' in " + rootDataPath +
                             ". The practices there: " + names + ".");
}

std::string DictionaryFileOf(const std::string& dataPath)
{
    // The folder first, so that one that is not there is named as the list holds it.
    const std::filesystem::path folder = ResolveExistingPath(NormalizeDataPath(dataPath), dataPath);
    // Handed over for the error when the folder is there but the dictionary is not: it shows the
    // folder as found on disk, not the path DictionaryPath makes.
    const std::string inFolder = Utf8FromPath(folder / kDictionaryFileName);
    return Utf8FromPath(ResolveExistingPath(DictionaryPath(dataPath), inFolder));
}
