/*
 * Builds the practices one after the other under a root folder, then writes the list that names
 * them. Each pass makes a folder, fills a local dictionary or a server database, and adds a
 * summary that WritePracticeList turns into a row. One DemoRollback spans the run: the steps
 * register with it what has to go, and an exception before Keep lets its destructor take that
 * away.
 */
#include "demo/DemoRoot.h"

#include "db/AsciiText.h"
#include "db/FilePaths.h"
#include "db/TDbConnection.h"
#include "demo/DemoCalendar.h"
#include "demo/DemoPractice.h"
#include "demo/DemoRandom.h"
#include "demo/DemoRollback.h"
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

// Makes `directory` ready for the demo, a new or empty folder, and tells
// `rollback` what to take away should the demo fail: the topmost folder it
// had to create, or the content of the empty folder it was given.
void PrepareFolder(const std::filesystem::path& directory, DemoRollback& rollback)
{
    if (std::filesystem::exists(directory)) {
        if (!std::filesystem::is_directory(directory) || !std::filesystem::is_empty(directory))
            throw std::runtime_error("The demo needs a new or empty folder; " + Utf8FromPath(directory) +
                                     " is not one");
        rollback.EmptyFolder(directory);
        return;
    }
    // Climbs until the parent exists. For /a/b/c with only /a present, it moves from /a/b/c to
    // /a/b and stops there, so a rollback removes b and c but leaves /a. The test for a relative
    // part ends the climb at the file system's root.
    std::filesystem::path topmostMissing = directory;
    while (topmostMissing.has_relative_path() && !std::filesystem::exists(topmostMissing.parent_path()))
        topmostMissing = topmostMissing.parent_path();
    // Registered before anything is created, so that folders made by a create_directories that
    // fails half-way are removed too.
    rollback.RemoveFolder(topmostMissing);
    std::filesystem::create_directories(directory);
}

// The practice's tables in the server's database, and a server dictionary
// naming it at the practice's dictionary path.
int CreateServerDemoPractice(const DemoServer& demo, const std::string& folder, const std::string& dictionaryPath,
                             int transactions, std::uint64_t seed, DemoRollback& rollback)
{
    ServerDictionary dictionary = demo.server;
    dictionary.database = demo.databasePrefix + AsciiLower(folder);
    WriteServerDictionary(dictionaryPath, dictionary);
    TDbConnection practice("DemoPractice");
    if (demo.logIn) demo.logIn(practice);
    practice.SetConnectPath(dictionaryPath);
    CreatePracticeTables(practice, SearchIndexes::Later);
    // Registered only once the tables exist: CreatePracticeTables works in one transaction, so its
    // failure leaves nothing to drop, and tables that were already in the database are not dropped
    // by mistake.
    rollback.DropTables(dictionaryPath, demo.logIn);
    return FillDemoPractice(practice, transactions, seed);
}

}  // namespace

void WritePracticeList(const std::filesystem::path& root, const std::vector<DemoPracticeSummary>& practices)
{
    // The list is created empty because CreateRootDataDirectory fills only two columns; the rows
    // below carry six.
    CreateRootDataDirectory(Utf8FromPath(root), {});
    TDbConnection list("DemoPracticeList");
    list.SetConnectPath(Utf8FromPath(root));
    RowInserter rows(list, "MWDBLIST",
                     {"Dataset Name", "Data Path", "Practice Type", "Program Version", "Created By", "Date Created"});
    for (const DemoPracticeSummary& practice : practices)
        rows.Insert({practice.datasetName, practice.dataPath, "Medical", "11.0", "Demo", DemoDate(0)});
}

std::string ChooserStylePath(const std::filesystem::path& path)
{
    std::string text = Utf8FromPath(path);
    // Works byte by byte on UTF-8 and changes ASCII letters only, so the bytes of other characters
    // pass through: /tmp/Birch becomes \TMP\BIRCH.
    for (char& c : text) {
        if (c == '/')
            c = '\\';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::vector<DemoPracticeSummary> CreateDemoRoot(const std::filesystem::path& directory, int transactions,
                                                std::uint64_t seed, const std::optional<DemoServer>& server)
{
    // Made absolute so that PrepareFolder can climb through real parents; the parent of a bare
    // relative name would be an empty path.
    const std::filesystem::path root = std::filesystem::absolute(directory).lexically_normal();
    RequireDemoPracticeSize(transactions);
    DemoRollback rollback;
    PrepareFolder(root, rollback);

    DemoRandom seeds(seed);
    std::vector<DemoPracticeSummary> practices;
    for (const auto& demo : kDemoPractices) {
        const std::filesystem::path folder = root / demo.folder;
        std::filesystem::create_directory(folder);
        // Only the data path may be in the chooser's style. The dictionary path keeps its real
        // spelling, since the files are created through it.
        DemoPracticeSummary practice{demo.datasetName,
                                     demo.chooserStylePath ? ChooserStylePath(folder) : Utf8FromPath(folder),
                                     Utf8FromPath(folder / kDictionaryFileName), 0};
        // Whole-number division: 10,000 requested transactions give the second practice 1,000, and
        // 10,005 give it 1,000 as well.
        const int wanted = transactions / demo.transactionsDivisor;
        // Either branch draws exactly one seed per practice, in table order, so a practice gets
        // the same seed locally and on a server. Reordering the table would change the data.
        practice.transactions = server ? CreateServerDemoPractice(*server, demo.folder, practice.dictionaryPath, wanted,
                                                                  seeds.Next(), rollback)
                                       : CreateDemoPractice(practice.dictionaryPath, wanted, seeds.Next());
        practices.push_back(std::move(practice));
    }
    WritePracticeList(root, practices);
    // Must stay after the practice list is written, or a failure there would leave a half-made
    // demo behind.
    rollback.Keep();
    return practices;
}
