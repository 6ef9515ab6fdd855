#include "db/sqlite/FileStructureCheck.h"

#include "db/DbError.h"
#include "db/sqlite/SqliteHandle.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// The engine stops after that many findings; each part keeps its first few.
const int kMostFindings = 50;
const std::size_t kFindingsKept = 5;

const char* const kDatabaseLine = "*** in database main ***";
const char* const kTreesQuery = "SELECT type, name, tbl_name, rootpage FROM sqlite_schema WHERE rootpage > 0";
const char* const kPagesQuery = "SELECT name, pageno FROM dbstat";

const int kBusyTimeoutMs = 5000;

// A file this small is checked in a few milliseconds: its check is waited
// for as it starts, so that a run on it goes on as if the check came first.
const std::uintmax_t kCheckedAtOnceBytes = 4 * 1024 * 1024;

// The engine's words for a header it cannot read as its own (an error of no particular kind).
const char* const kUnknownFormat = "unsupported file format";

bool Mentions(const std::string& finding, const char* words) { return finding.find(words) != std::string::npos; }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// What the engine's check found: each line of it one finding ("ok" alone is
// none). A check the engine has to give up on (a page it cannot even read
// past) ends with the engine's error as its last finding; one it cannot even
// begin, since it cannot read the file's header or its list of tables and
// indexes, has that error alone.
struct EngineFindings {
    std::vector<std::string> findings;
    bool begun = true;
};

bool IsDamage(const DbError& error)
{
    // A header the engine cannot read as its own is damage too.
    return error.kind() == DbErrorKind::Damage || Mentions(error.what(), kUnknownFormat);
}

EngineFindings RunEngineCheck(sqlite3* db, DbCheckDepth depth)
{
    const std::string pragma =
        std::string(depth == DbCheckDepth::Thorough ? "PRAGMA integrity_check(" : "PRAGMA quick_check(") +
        std::to_string(kMostFindings) + ")";
    std::optional<Statement> check;
    try {
        check.emplace(db, pragma);
    } catch (const DbError& error) {
        if (!IsDamage(error)) throw;
        return {{error.what()}, false};
    }
    EngineFindings found;
    try {
        while (check->step()) {
            for (const std::string& line : Lines(check->columnText(0)))
                if (!line.empty() && line != kDatabaseLine) found.findings.push_back(line);
        }
    } catch (const DbError& error) {
        if (!IsDamage(error)) throw;
        found.findings.emplace_back(error.what());
    }
    if (found.findings.size() == 1 && found.findings.front() == "ok") found.findings.clear();
    return found;
}

// What the file's header says of its size, against the size it has.
std::optional<std::string> ShortFileFinding(const fs::path& file)
{
    unsigned char header[100] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    auto number = [&](int at) {
        return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
               (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
    };
    std::uint32_t pageSize = (std::uint32_t{header[16]} << 8) | header[17];
    if (pageSize == 1) pageSize = 65536;
    // The page count is valid only when written by the same change as the file.
    if (pageSize < 512 || number(24) != number(92) || number(28) == 0) return std::nullopt;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    const std::uintmax_t expected = std::uintmax_t{number(28)} * pageSize;
    if (error || size >= expected) return std::nullopt;
    return "the file holds " + std::to_string(size) + " bytes, but its header says " + std::to_string(expected) + " (" +
           std::to_string(number(28)) + " pages of " + std::to_string(pageSize) + " bytes)";
}

// A b-tree of the file: a table or an index.
struct Tree {
    DbDamagedPart part;
    std::string table;
    std::string index;
};

// The b-tree of each page that a finding names: the root pages from the
// file's list of tables and indexes, any other page from the engine's page
// statistics (dbstat) where the engine has them. What cannot be read leaves
// its pages unnamed.
std::map<std::int64_t, Tree> TreesOfPages(sqlite3* db, const std::set<std::int64_t>& pages)
{
    std::map<std::int64_t, Tree> trees;
    std::map<std::string, Tree> byName = {{"sqlite_schema", {DbDamagedPart::Schema, "", ""}}};
    trees[1] = byName["sqlite_schema"];
    try {
        Statement list(db, kTreesQuery);
        while (list.step()) {
            const bool index = list.columnText(0) == "index";
            Tree tree{index ? DbDamagedPart::Index : DbDamagedPart::Table, list.columnText(2),
                      index ? list.columnText(1) : ""};
            byName[list.columnText(1)] = tree;
            trees[std::get<std::int64_t>(list.column(3))] = tree;
        }
        Statement walk(db, kPagesQuery);
        while (walk.step()) {
            const std::int64_t page = std::get<std::int64_t>(walk.column(1));
            const auto named = byName.find(walk.columnText(0));
            if (pages.contains(page) && named != byName.end()) trees.emplace(page, named->second);
        }
    } catch (const DbError&) {
        // Named as far as the file could be read.
    }
    return trees;
}

std::optional<std::int64_t> PageNamed(const std::string& finding)
{
    static const std::regex page("[Pp]age ([0-9]+)");
    std::smatch match;
    if (!std::regex_search(finding, match, page)) return std::nullopt;
    return std::stoll(match[1].str());
}

// The part a finding is about, where its words alone tell.
std::optional<DbDamagedPart> PartByWords(const std::string& finding)
{
    if (Mentions(finding, "not a database") || Mentions(finding, kUnknownFormat)) return DbDamagedPart::Header;
    if (Mentions(finding, "schema")) return DbDamagedPart::Schema;
    if (Mentions(finding, "reelist") || Mentions(finding, "never used")) return DbDamagedPart::FreePages;
    return std::nullopt;
}

// Adds the finding to its part's entry, made when the part first comes.
void AddFinding(std::vector<DbDamage>& damage, const Tree& tree, const std::string& finding)
{
    for (DbDamage& known : damage) {
        if (known.part == tree.part && known.table == tree.table && known.index == tree.index) {
            if (known.findings.size() < kFindingsKept) known.findings.push_back(finding);
            return;
        }
    }
    damage.push_back({tree.part, tree.table, tree.index, "", {finding}});
}

// Each finding under the part it is about. A finding that names no page (the
// engine giving up) goes with the one before it.
std::vector<DbDamage> DamageOf(sqlite3* db, const EngineFindings& found)
{
    const std::vector<std::string>& findings = found.findings;
    if (!found.begun) {
        const std::string& finding = findings.front();
        return {{PartByWords(finding).value_or(DbDamagedPart::Schema), "", "", "", {finding}}};
    }
    std::set<std::int64_t> pages;
    for (const std::string& finding : findings)
        if (auto page = PageNamed(finding)) pages.insert(*page);
    const std::map<std::int64_t, Tree> trees = pages.empty() ? std::map<std::int64_t, Tree>{} : TreesOfPages(db, pages);
    std::vector<DbDamage> damage;
    std::optional<Tree> previous;
    for (const std::string& finding : findings) {
        Tree tree{DbDamagedPart::File, "", ""};
        const std::optional<std::int64_t> page = PageNamed(finding);
        if (auto part = PartByWords(finding)) {
            tree.part = *part;
        } else if (auto found = page ? trees.find(*page) : trees.end(); found != trees.end()) {
            tree = found->second;
        } else if (!page && previous) {
            tree = *previous;
        }
        AddFinding(damage, tree, finding);
        previous = tree;
    }
    return damage;
}

// The state a check's thread shares with the object that waits for it: the
// link, so that a check no longer wanted can be interrupted.
struct CheckLink {
    std::mutex mutex;
    sqlite3* db = nullptr;
    bool abandoned = false;
};

struct CheckOutcome {
    std::vector<DbDamage> damage;
    double seconds = 0;
};

CheckOutcome RunCheck(const fs::path& file, DbCheckDepth depth, CheckLink& shared)
{
    const auto started = std::chrono::steady_clock::now();
    CheckOutcome outcome;
    if (auto shortFile = ShortFileFinding(file))
        outcome.damage.push_back({DbDamagedPart::File, "", "", "", {*shortFile}});
    SqlitePtr db = OpenSqliteForReading(file);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (shared.abandoned) return outcome;
        shared.db = db.get();
    }
    try {
        for (DbDamage& damage : DamageOf(db.get(), RunEngineCheck(db.get(), depth)))
            outcome.damage.push_back(std::move(damage));
    } catch (...) {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.db = nullptr;
        throw;
    }
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.db = nullptr;
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return outcome;
}

class FileCheck : public DbStructureCheck {
public:
    FileCheck(const fs::path& file, DbCheckDepth depth)
        : FShared(std::make_shared<CheckLink>()),
          FOutcome(std::async(std::launch::async, [file, depth, shared = FShared] {
                       return RunCheck(file, depth, *shared);
                   }).share())
    {
    }
    ~FileCheck() override
    {
        {
            std::lock_guard<std::mutex> lock(FShared->mutex);
            FShared->abandoned = true;
            if (FShared->db) sqlite3_interrupt(FShared->db);
        }
        FOutcome.wait();
    }
    FileCheck(const FileCheck&) = delete;
    FileCheck& operator=(const FileCheck&) = delete;

    void Wait() { FOutcome.wait(); }
    bool Answered() override { return FOutcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    std::vector<DbDamage> Answer() override { return FOutcome.get().damage; }
    double Seconds() override { return FOutcome.get().seconds; }

private:
    std::shared_ptr<CheckLink> FShared;
    std::shared_future<CheckOutcome> FOutcome;
};

}  // namespace

std::unique_ptr<DbStructureCheck> StartFileStructureCheck(const fs::path& file, DbCheckDepth depth)
{
    auto check = std::make_unique<FileCheck>(file, depth);
    std::error_code error;
    if (fs::file_size(file, error) <= kCheckedAtOnceBytes && !error) check->Wait();
    return check;
}
