#include "app/cli/PracticeLookup.h"

#include "db/TDbConnection.h"
#include "db/TDbQuery.h"
#include "practice/PracticeList.h"
#include "practice/RootDataPath.h"

#include <stdexcept>

std::string DictionaryPathOfPractice(const std::string& rootDataPath, const std::string& datasetName)
{
    TDbConnection connection("DbConnectionRootDataPath");
    connection.SetConnectPath(rootDataPath);
    TDbQuery list("MWDBLIST", connection, kPracticeListStatement);
    list.Open();

    std::string names;
    for (list.First(); !list.Eof(); list.Next()) {
        const std::string name = list.FieldAsText("Dataset Name");
        if (name == datasetName) {
            const std::string dataPath = list.FieldAsText("Data Path");
            if (dataPath.empty())
                throw std::runtime_error("The practice '" + datasetName + "' has no data path");
            return DictionaryPath(dataPath);
        }
        names += (names.empty() ? "" : ", ") + name;
    }
    if (names.empty())
        throw std::runtime_error("No practice named '" + datasetName + "': the practice list in " + rootDataPath +
                                 " is empty.");
    throw std::runtime_error("No practice named '" + datasetName + "' in " + rootDataPath +
                             ". The practices there: " + names + ".");
}
