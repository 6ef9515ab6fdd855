// Connect paths written the way the practice list stores them: either
// separator, any letter case; a missing or ambiguous path is an error and
// nothing is created.
#include "db/sqlite/LocalServer.h"
#include "tests/db/DbFixture.h"
#include "tests/support/WorkingDirectory.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

std::string Backslashed(std::string text)
{
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// A folder's dictionary as the practice chooser writes its path: the letters
// a to z upper-cased, a backslash, the file name.
std::string AsTheChooserWritesIt(std::string folder)
{
    for (char& c : folder) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return folder + "\\MWDDF.ADD";
}

class PathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.path() / "data" / "practice1");
        CreateLocalDatabase((dir.path() / "data" / "practice1" / "mwddf.add").string());
        TDbConnection setup("setup");
        setup.SetConnectPath((dir.path() / "data" / "practice1" / "mwddf.add").string());
        Exec(setup, {"Create Table MWCAS (n integer)"});
    }
    std::string connectError(const std::string& path)
    {
        TDbConnection connection("datapath");
        connection.SetConnectPath(path);
        return ErrorOf([&] { Column(connection, {"Select * From MWCAS"}, "n"); });
    }

    TempDir dir;
    std::string root = dir.path().string();  // as it is on disk: the temporary folder may have upper-case letters
};

TEST_F(PathTest, ComponentsMatchRegardlessOfCaseAndSeparator)
{
    const std::string paths[] = {
        root + "/data/practice1/mwddf.add",
        root + "/DATA/PRACTICE1/MWDDF.ADD",
        Backslashed(root + "/DATA/PRACTICE1/MWDDF.ADD"),
        root + "\\Data/practice1\\MwDdF.AdD",
        root + "/DATA/./PRACTICE1/../PRACTICE1/MWDDF.ADD",
    };
    for (const std::string& path : paths) EXPECT_EQ(connectError(path), "no error") << path;
}

TEST_F(PathTest, MissingPathIsNamedAndNotCreated)
{
    const std::string paths[] = {
        root + "/DATA/PRACTICE2/MWDDF.ADD",
        root + "/DATA/PRACTICE1/OTHER.ADD",
        root + "/NOWHERE",
    };
    for (const std::string& path : paths) EXPECT_EQ(connectError(path), "Path not found: " + path);
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "practice2"));
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "practice1" / "OTHER.ADD"));
    EXPECT_FALSE(fs::exists(dir.path() / "NOWHERE"));
}

// What stands in the way is named: a file where the path needs a folder, or
// symbolic links that lead round in a loop.
TEST_F(PathTest, APathThatCannotBeFollowedSaysWhy)
{
#ifdef _WIN32
    GTEST_SKIP() << "Making symbolic links takes an administrator on Windows.";
#endif
    fs::create_directory_symlink(dir.path() / "data" / "loop", dir.path() / "data" / "loop");
    const std::string file = (dir.path() / "data" / "practice1" / "mwddf.add").string();
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {root + "/DATA/PRACTICE1/MWDDF.ADD/MORE",
         "Cannot open " + root + "/DATA/PRACTICE1/MWDDF.ADD/MORE: " + file + " is a file, not a folder"},
        {root + "/data/loop/MWDDF.ADD", "Cannot open " + root + "/data/loop/MWDDF.ADD: the symbolic links at " + root +
                                            "/data/loop lead round in a loop"},
        {root + "/data/loop",
         "Cannot open " + root + "/data/loop: the symbolic links at " + root + "/data/loop lead round in a loop"},
    };
    for (const auto& c : cases) EXPECT_EQ(connectError(c.path), c.error) << c.path;
}

// SQLite's file system layer takes paths of a fixed length: the longest the
// engine takes opens, one byte more is refused with a message naming the path.
TEST(LongPaths, TheLongestPathOpensAndOneMoreByteIsRefusedByName)
{
    TempDir dir;
    const fs::path base = fs::canonical(dir.path());
    // The file system layer's longest path (512 bytes on unix, 1040 on
    // Windows), less the "-journal" suffix.
    const std::size_t longest = static_cast<std::size_t>(sqlite3_vfs_find(nullptr)->mxPathname) - 8;
#ifndef _WIN32
    ASSERT_EQ(longest, 504u);
#endif
    // A path of `length` bytes under `folder` that ends in `name`, made of folders of at most 200 bytes.
    const auto pathOfLength = [](fs::path folder, std::size_t length, const std::string& name) {
        std::size_t rest = length - folder.string().size() - 1 - name.size();
        for (; rest > 201; rest -= 151) folder /= std::string(150, 'f');
        folder /= std::string(rest - 1, 'g');
        fs::create_directories(folder);
        return folder / name;
    };
    // A table in a file of its own made at a short path, then moved to `file`.
    const auto tableAt = [&](const fs::path& file, const std::string& connectPath) {
        const fs::path made = base / "made.ADD";
        CreateLocalDatabase(made.string());
        TDbConnection setup("setup");
        setup.SetConnectPath(made.string());
        Exec(setup, {"Create Table MWCAS (n integer)"});
        setup.Disconnect();
        fs::rename(made, file);
        return connectPath;
    };
    for (const std::size_t length : {longest, longest + 1}) {
        const fs::path dictionary = pathOfLength(base / ("d" + std::to_string(length)), length, "MWDDF.ADD");
        const fs::path tableFile = pathOfLength(base / ("t" + std::to_string(length)), length, "MWCAS.sqlite");
        for (const auto& [file, connectPath] :
             {std::pair{dictionary, dictionary.string()}, std::pair{tableFile, tableFile.parent_path().string()}}) {
            ASSERT_EQ(file.string().size(), length);
            TDbConnection connection("datapath");
            connection.SetConnectPath(tableAt(file, connectPath));
            const std::string error = ErrorOf([&] { Column(connection, {"Select * From MWCAS"}, "n"); });
#ifdef _WIN32
            // The C runtime lists folders of at most 260 characters: a longer
            // folder of free tables is named as one that cannot be read.
            if (connectPath != dictionary.string()) {
                EXPECT_EQ(error.rfind("Cannot read the folder " + connectPath + ": ", 0), 0u) << error;
                continue;
            }
#endif
            if (length == longest) {
                EXPECT_EQ(error, "no error") << file;
            } else {
                EXPECT_NE(error.find("Cannot open " + file.string().substr(0, 60)), std::string::npos) << error;
                EXPECT_NE(error.find(file.string().substr(length - 100)), std::string::npos) << error;
                EXPECT_NE(error.find("its path is " + std::to_string(longest + 1) +
                                     " bytes long, and the local server opens paths of at most " +
                                     std::to_string(longest) + " bytes"),
                          std::string::npos)
                    << error;
            }
        }
    }
}

TEST_F(PathTest, EntriesDifferingOnlyInCaseAreAmbiguous)
{
#ifdef _WIN32
    GTEST_SKIP() << "A Windows folder cannot hold two names that differ only in case.";
#endif
    fs::create_directories(dir.path() / "DATA" / "practice1");
    std::string path = root + "/Data/PRACTICE1/MWDDF.ADD";
    std::string error = connectError(path);
    EXPECT_EQ(error.find("Ambiguous path " + path + ": "), 0u) << error;
    EXPECT_NE(error.find((dir.path() / "data").string()), std::string::npos) << error;
    EXPECT_NE(error.find((dir.path() / "DATA").string()), std::string::npos) << error;

    // The exact spelling wins over its case variants.
    EXPECT_EQ(connectError(root + "/data/PRACTICE1/MWDDF.ADD"), "no error");
}

TEST_F(PathTest, DictionaryPathMustNameAFileAndDirectoryPathADirectory)
{
    EXPECT_EQ(connectError(root + "/DATA.ADD"), "Path not found: " + root + "/DATA.ADD");
    fs::create_directory(dir.path() / "folder.add");
    EXPECT_EQ(connectError(root + "/FOLDER.ADD"), "Not a data dictionary file: " + root + "/FOLDER.ADD");
    TDbConnection connection("root");
    connection.SetConnectPath(root + "/data/practice1/mwddf.add/");
    EXPECT_EQ(ErrorOf([&] { connection.Connect(); }),
              "Not a directory of free tables: " + root + "/data/practice1/mwddf.add/");
}

// Dictionaries at places that a path read component by component on its text
// would mix up with one another:
//   data/practice1/mwddf.add          "data"
//   data/sub/practice1/mwddf.add      "sub"   (what "../practice1" from data/sub is not)
//   elsewhere/practice1/mwddf.add     "elsewhere"
//   data/link -> elsewhere/inner      (so data/link/.. is elsewhere, not data)
//   data/link/../practice1 and data/practice1 thus are different dictionaries.
class PathResolutionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateDictionary("data/practice1", "data");
        CreateDictionary("data/sub/practice1", "sub");
        CreateDictionary("elsewhere/practice1", "elsewhere");
        fs::create_directories(dir.path() / "elsewhere" / "inner");
#ifdef _WIN32
        GTEST_SKIP() << "Making symbolic links takes an administrator on Windows (WindowsPath covers \"..\" there).";
#endif
        fs::create_directory_symlink(dir.path() / "elsewhere" / "inner", dir.path() / "data" / "link");
    }
    void CreateDictionary(const std::string& folder, const std::string& mark)
    {
        fs::create_directories(dir.path() / folder);
        const std::string file = (dir.path() / folder / "mwddf.add").string();
        CreateLocalDatabase(file);
        TDbConnection setup("setup");
        setup.SetConnectPath(file);
        Exec(setup, {"Create Table MWCAS (mark char(10))"});
        Exec(setup, {"Insert Into MWCAS Values ('" + mark + "')"});
    }
    // The mark of the dictionary the path reaches, or the error.
    static std::string Reached(const std::string& path)
    {
        TDbConnection connection("datapath");
        connection.SetConnectPath(path);
        std::string mark;
        const std::string error = ErrorOf([&] { mark = Column(connection, {"Select * From MWCAS"}, "mark").at(0); });
        return error == "no error" ? mark : error;
    }

    TempDir dir;
    std::string root = dir.path().string();
};

TEST_F(PathResolutionTest, DotDotAndLinksAreReadAsTheSystemReadsThem)
{
    const struct {
        const char* workingDirectory;  // under the test folder
        std::string path;
        std::string reached;
    } cases[] = {
        // ".." at the start, from the working directory.
        {"data/sub", "../practice1/MWDDF.ADD", "data"},
        {"data/sub", "..\\PRACTICE1\\mwddf.add", "data"},
        {"data/sub", "practice1/mwddf.add", "sub"},
        {"data/sub", "./PRACTICE1/./MWDDF.ADD", "sub"},
        {"data/sub", ".\\practice1/.\\MWDDF.ADD", "sub"},
        {"data/sub", "../../elsewhere/practice1/mwddf.add", "elsewhere"},
        // ".." in the middle.
        {"", "data/sub/../practice1/MWDDF.ADD", "data"},
        {"", root + "/DATA/SUB/../PRACTICE1/MWDDF.ADD", "data"},
        {"", Backslashed(root + "/data/sub/practice1/../../practice1/mwddf.add"), "data"},
        // Through a symbolic link: link/.. is the parent of the link's target.
        {"", root + "/data/link/../practice1/mwddf.add", "elsewhere"},
        {"", root + "/DATA/LINK/../PRACTICE1/MWDDF.ADD", "elsewhere"},
        {"data/link", "../practice1/mwddf.add", "elsewhere"},
        {"data", "LINK\\..\\PRACTICE1\\MWDDF.ADD", "elsewhere"},
        // Upper-cased as the chooser stores data paths, root included.
        {"", AsTheChooserWritesIt(root + "/data/practice1"), "data"},
        {"", AsTheChooserWritesIt(root + "/data/link/../practice1"), "elsewhere"},
        // ".." after something that is not a directory names nothing.
        {"", root + "/data/gone/../practice1/mwddf.add",
         "Path not found: " + root + "/data/gone/../practice1/mwddf.add"},
        {"", root + "/data/practice1/mwddf.add/../mwddf.add",
         "Cannot open " + root + "/data/practice1/mwddf.add/../mwddf.add: " + root +
             "/data/practice1/mwddf.add is a file, not a folder"},
        {"", root + "/data/practice1/mwddf.add/.",
         "Cannot open " + root + "/data/practice1/mwddf.add/.: " + root +
             "/data/practice1/mwddf.add is a file, not a folder"},
        {"data/sub", "../nowhere/MWDDF.ADD", "Path not found: ../nowhere/MWDDF.ADD"},
        {"data/sub", "../SUB/../../DATA/PRACTICE1/MWDDF.ADD", "data"},
    };
    for (const auto& c : cases) {
        const WorkingDirectory in(dir.path() / c.workingDirectory);
        EXPECT_EQ(Reached(c.path), c.reached) << "from " << c.workingDirectory << ": " << c.path;
    }
}

TEST_F(PathResolutionTest, ANewDatabaseGoesWhereTheSystemReadsItsPath)
{
    {
        const WorkingDirectory in(dir.path() / "data" / "sub");
        CreateLocalDatabase("../NEW1.ADD");
        CreateLocalDatabase("NEW2.ADD");
        EXPECT_EQ(ErrorOf([] { CreateLocalDatabase("../PRACTICE1"); }), "Already exists: ../PRACTICE1");
        EXPECT_EQ(ErrorOf([] { CreateLocalDatabase("practice1/.."); }), "Not a name for a new database: practice1/..");
        EXPECT_EQ(ErrorOf([] { CreateLocalDatabase("../practice1/mwddf.add/NEW.ADD"); }),
                  "Cannot create ../practice1/mwddf.add/NEW.ADD: ../practice1/mwddf.add is a file, not a folder");
    }
    CreateLocalDatabase(root + "/DATA/LINK/../NEW3.ADD");
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "data" / "NEW1.ADD"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "data" / "sub" / "NEW2.ADD"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "elsewhere" / "NEW3.ADD"));
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "NEW3.ADD"));
}

TEST(CreateLocalDatabase, CreatesOnlyWhatDoesNotExist)
{
    TempDir dir;
    CreateLocalDatabase(dir.file("NEW.ADD"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "NEW.ADD"));
    CreateLocalDatabase(dir.file("FREE"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "FREE"));
    EXPECT_EQ(ErrorOf([&] { CreateLocalDatabase(dir.file("new.add")); }), "Already exists: " + dir.file("new.add"));
    EXPECT_EQ(ErrorOf([&] { CreateLocalDatabase(dir.file("NONE/X.ADD")); }), "Path not found: " + dir.file("NONE"));
}

}  // namespace
