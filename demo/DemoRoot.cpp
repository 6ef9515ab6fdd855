#include "demo/DemoRoot.h"

#include "db/TDbConnection.h"
#include "demo/DemoCalendar.h"
#include "demo/DemoPractice.h"
#include "demo/DemoRandom.h"
#include "demo/PracticeSchema.h"
#include "demo/RowInserter.h"
#include "practice/DictionaryFileName.h"

#include <stdexcept>

namespace {

const struct {
    const char* datasetName;
    const char* folder;
    bool chooserStylePath;
    int transactionsDivisor;  // of the requested number
} kDemoPractices[] = {
    {"Aldergrove Family Practice", "Aldergrove", false, 1},
    {"Birchwood Pediatrics", "Birchwood", true, 10},
};

void RequireEmptyFolder(const std::filesystem::path& directory)
{
    if (!std::filesystem::exists(directory)) {
        std::filesystem::create_directories(directory);
        return;
    }
    if (!std::filesystem::is_directory(directory) || !std::filesystem::is_empty(directory))
        throw std::runtime_error("The demo needs a new or empty folder; " + directory.string() + " is not one");
}

// The practice list, with the columns the chooser shows but does not use filled in.
void WritePracticeList(const std::filesystem::path& root, const std::vector<DemoPracticeSummary>& practices)
{
    CreateRootDataDirectory(root.string(), {});
    TDbConnection list("DemoPracticeList");
    list.SetConnectPath(root.string());
    RowInserter rows(list, "MWDBLIST",
                     {"Dataset Name", "Data Path", "Practice Type", "Program Version", "Created By", "Date Created"});
    for (const DemoPracticeSummary& practice : practices)
        rows.Insert({practice.datasetName, practice.dataPath, "Medical", "11.0", "Demo", DemoDate(0)});
}

}  // namespace

std::string ChooserStylePath(const std::filesystem::path& path)
{
    std::string text = path.string();
    for (char& c : text) {
        if (c == '/')
            c = '\\';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::vector<DemoPracticeSummary> CreateDemoRoot(const std::filesystem::path& directory, int transactions,
                                                std::uint64_t seed)
{
    const std::filesystem::path root = std::filesystem::absolute(directory).lexically_normal();
    RequireEmptyFolder(root);

    DemoRandom seeds(seed);
    std::vector<DemoPracticeSummary> practices;
    for (const auto& demo : kDemoPractices) {
        const std::filesystem::path folder = root / demo.folder;
        std::filesystem::create_directory(folder);
        DemoPracticeSummary practice{demo.datasetName,
                                     demo.chooserStylePath ? ChooserStylePath(folder) : folder.string(),
                                     (folder / kDictionaryFileName).string(), 0};
        practice.transactions =
            CreateDemoPractice(practice.dictionaryPath, transactions / demo.transactionsDivisor, seeds.Next());
        practices.push_back(std::move(practice));
    }
    WritePracticeList(root, practices);
    return practices;
}
