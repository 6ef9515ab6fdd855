// Connect paths written the way the practice list stores them: either
// separator, any letter case; a missing or ambiguous path is an error and
// nothing is created.
#include "tests/db/DbFixture.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

std::string Backslashed(std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "data" / "practice1");
        CreateLocalDatabase((dir.path() / "data" / "practice1" / "mwddf.add").string());
        TDbConnection setup("setup");
        setup.SetConnectPath((dir.path() / "data" / "practice1" / "mwddf.add").string());
        Exec(setup, {"Create Table MWCAS (n integer)"});
    }
    std::string connectError(const std::string& path) {
        TDbConnection connection("datapath");
        connection.SetConnectPath(path);
        return ErrorOf([&] { Column(connection, {"Select * From MWCAS"}, "n"); });
    }

    TempDir dir;
    std::string root = dir.path().string();  // as it is on disk: the temporary folder may have upper-case letters
};

TEST_F(PathTest, ComponentsMatchRegardlessOfCaseAndSeparator) {
    const std::string paths[] = {
        root + "/data/practice1/mwddf.add",
        root + "/DATA/PRACTICE1/MWDDF.ADD",
        Backslashed(root + "/DATA/PRACTICE1/MWDDF.ADD"),
        root + "\\Data/practice1\\MwDdF.AdD",
        root + "/DATA/./PRACTICE1/../PRACTICE1/MWDDF.ADD",
    };
    for (const std::string& path : paths) EXPECT_EQ(connectError(path), "no error") << path;
}

TEST_F(PathTest, MissingPathIsNamedAndNotCreated) {
    const std::string paths[] = {
        root + "/DATA/PRACTICE2/MWDDF.ADD",
        root + "/DATA/PRACTICE1/OTHER.ADD",
        root + "/DATA/PRACTICE1/MWDDF.ADD/MORE",
        root + "/NOWHERE",
    };
    for (const std::string& path : paths) EXPECT_EQ(connectError(path), "Path not found: " + path);
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "practice2"));
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "practice1" / "OTHER.ADD"));
    EXPECT_FALSE(fs::exists(dir.path() / "NOWHERE"));
}

TEST_F(PathTest, EntriesDifferingOnlyInCaseAreAmbiguous) {
    fs::create_directories(dir.path() / "DATA" / "practice1");
    std::string path = root + "/Data/PRACTICE1/MWDDF.ADD";
    std::string error = connectError(path);
    EXPECT_EQ(error.find("Ambiguous path " + path + ": "), 0u) << error;
    EXPECT_NE(error.find((dir.path() / "data").string()), std::string::npos) << error;
    EXPECT_NE(error.find((dir.path() / "DATA").string()), std::string::npos) << error;

    // The exact spelling wins over its case variants.
    EXPECT_EQ(connectError(root + "/data/PRACTICE1/MWDDF.ADD"), "no error");
}

TEST_F(PathTest, DictionaryPathMustNameAFileAndDirectoryPathADirectory) {
    EXPECT_EQ(connectError(root + "/DATA.ADD"), "Path not found: " + root + "/DATA.ADD");
    fs::create_directory(dir.path() / "folder.add");
    EXPECT_EQ(connectError(root + "/FOLDER.ADD"), "Not a data dictionary file: " + root + "/FOLDER.ADD");
    TDbConnection connection("root");
    connection.SetConnectPath(root + "/data/practice1/mwddf.add/");
    EXPECT_EQ(ErrorOf([&] { connection.Connect(); }),
              "Not a directory of free tables: " + root + "/data/practice1/mwddf.add/");
}

TEST(CreateLocalDatabase, CreatesOnlyWhatDoesNotExist) {
    TempDir dir;
    CreateLocalDatabase(dir.file("NEW.ADD"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "NEW.ADD"));
    CreateLocalDatabase(dir.file("FREE"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "FREE"));
    EXPECT_EQ(ErrorOf([&] { CreateLocalDatabase(dir.file("new.add")); }), "Already exists: " + dir.file("new.add"));
    EXPECT_EQ(ErrorOf([&] { CreateLocalDatabase(dir.file("NONE/X.ADD")); }),
              "Path not found: " + dir.file("NONE"));
}

}  // namespace
