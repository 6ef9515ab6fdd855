// Paths as a Windows workstation writes them: a drive letter, '\' or '/',
// any letter case (the file system ignores it), names in any language, and
// UNC paths to a practice on another machine's share.
#include "db/DbError.h"
#include "db/FilePaths.h"
#include "db/TDbConnection.h"
#include "db/TDbQuery.h"
#include "db/sqlite/LocalServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string WithSlashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string UpperCase(std::string text)
{
    // Only ASCII letters change. The bytes of a UTF-8 character such as \xc3\xa9 lie outside 'a'
    // to 'z' and pass through, so the text stays valid UTF-8.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// What reading the practice's table through `path` gives: its one value, or
// the error's text.
std::string ReadThrough(const std::string& path)
{
    // Returning the error's text as the result lets callers check success ("7") and failure with
    // the same comparison. An exception other than DbError is not caught here and fails the test.
    try {
        TDbConnection connection("datapath");
        connection.SetConnectPath(path);
        TDbQuery query("read", connection, {"Select N From MWCAS"});
        query.Open();
        return query.FieldAsText("N");
    } catch (const DbError& error) {
        return error.what();
    }
}

class WindowsPath : public ::testing::Test {
protected:
    // A practice folder "data\practice1" (and one named in another language)
    // under a temporary folder such as C:\users\NAME\Temp\tolvane-test-N.
    std::string MakePractice(const std::string& folder)
    {
        const fs::path path = PathFromUtf8(root + "\\data\\" + folder);
        fs::create_directories(path);
        // The file is created in lower case, while most tests ask for MWDDF.ADD, so they depend on
        // letter case being ignored.
        const std::string dictionary = Utf8FromPath(path / "mwddf.add");
        // The database must exist before the connection below is pointed at it.
        CreateLocalDatabase(dictionary);
        TDbConnection setup("setup");
        setup.SetConnectPath(dictionary);
        TDbQuery("create", setup, {"Create Table MWCAS (N integer)"}).ExecSQL();
        TDbQuery("insert", setup, {"Insert Into MWCAS (N) Values (7)"}).ExecSQL();
        return dictionary;
    }

    // Declared before root, which is initialised from it; members are initialised in the order of
    // declaration.
    TempDir dir;
    std::string root = Utf8FromPath(dir.path());
};

TEST_F(WindowsPath, ADriveLetterPathOpensWithEitherSeparatorInAnyCase)
{
    ASSERT_EQ(root.substr(1, 2), ":\\") << "the temporary folder is on a drive: " << root;
    MakePractice("practice1");
    const std::string written = root + "\\data\\practice1\\MWDDF.ADD";
    for (const std::string& path :
         {written, UpperCase(written), LowerCase(written), WithSlashes(written), root + "/DATA\\practice1/mwddf.add"})
        EXPECT_EQ(ReadThrough(path), "7") << path;
}

TEST_F(WindowsPath, DotAndDotDotAreReadAsTheSystemReadsThem)
{
    MakePractice("practice1");
    // An empty sibling to step into and out of: data\sub\..\PRACTICE1 comes to data\PRACTICE1, and
    // sub/../.. climbs back to the root folder.
    fs::create_directories(PathFromUtf8(root + "\\data\\sub"));
    for (const std::string& path :
         {root + "\\data\\sub\\..\\PRACTICE1\\MWDDF.ADD", root + "\\DATA\\.\\practice1\\.\\mwddf.add",
          root + "/data/sub/../../data/practice1/mwddf.add"})
        EXPECT_EQ(ReadThrough(path), "7") << path;
}

TEST_F(WindowsPath, AFolderNamedInAnotherLanguageOpens)
{
    const std::string folder = "Caf\xc3\xa9 Gro\xc3\x9f";
    MakePractice(folder);
    EXPECT_EQ(ReadThrough(root + "\\data\\" + folder + "\\MWDDF.ADD"), "7");
    // UpperCase leaves the accented letters alone, so the folder is looked up with upper-case
    // ASCII letters around unchanged \xc3\xa9 and \xc3\x9f.
    EXPECT_EQ(ReadThrough(UpperCase(root + "\\data\\" + folder + "\\MWDDF.ADD")), "7");
}

TEST_F(WindowsPath, AMissingPathIsNamedAsWritten)
{
    // A missing folder on an existing drive, a share on another machine and a drive letter
    // expected to be unused.
    const std::string paths[] = {
        root + "\\DATA\\PRACTICE2\\MWDDF.ADD",
        "\\\\server\\share\\practice\\MWDDF.ADD",
        "Q:\\NO DRIVE\\MWDDF.ADD",
    };
    for (const std::string& path : paths) EXPECT_EQ(ReadThrough(path), "Path not found: " + path) << path;
    // A failed open must not create the folder it looked for.
    EXPECT_FALSE(fs::exists(dir.path() / "DATA" / "PRACTICE2"));
}

}  // namespace
