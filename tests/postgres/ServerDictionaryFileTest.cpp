// Which files at a practice's dictionary path are server dictionaries: the
// mark on the first line, after a byte order mark and any blanks, as the
// reader finds it, so that every file the reader takes is looked for on the
// server and not opened as a local database.
#include "db/postgres/RemoteServer.h"
#include "db/postgres/ServerDictionary.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct FileCase {
    std::string text;
    bool isServerDictionary;
    bool reads;  // whether the reader takes it
};

const std::string Rest = "\nhost = db\ndatabase = main\n";

const FileCase kFileCases[] = {
    {"[Tolvane server dictionary]" + Rest, true, true},
    {"     [Tolvane server dictionary]" + Rest, true, true},
    {"\xEF\xBB\xBF [Tolvane server dictionary]" + Rest, true, true},
    {"\xEF\xBB\xBF\t\t\t\t[Tolvane server dictionary]\r" + Rest, true, true},
    {"\r\n\r\n  [Tolvane server dictionary]" + Rest, true, false},  // refused naming its first line
    {"[Tolvane server dictionary", false, false},
    {"", false, false},
    {std::string("SQLite format 3\0", 16) + std::string(84, '\0'), false, false},
    {"    \n\n   ", false, false},
};

TEST(ServerDictionaryFileTest, TheMarkIsFoundAfterAByteOrderMarkAndAnyBlanks)
{
    TempDir dir;
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.text);
        const std::string path = dir.file("MWDDF.ADD");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(NamesServerDictionary(path), c.isServerDictionary);
        if (c.reads) {
            EXPECT_EQ(ParseServerDictionary(c.text, path).database, "main");
        }
    }
}

}  // namespace
