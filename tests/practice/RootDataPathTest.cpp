/*
 * Checks how the root data path is read from the settings and turned into the path of the
 * dictionary file. The first two tests are plain calls on literal text. The others go through
 * RootDataPathFrom, which writes a settings file, points QSettings at its folder and returns what
 * GetRootDataPath reads or lets its exception pass. That redirection holds for the whole process
 * and is not undone, so each case sets its own folder.
 */
#include "practice/RootDataPath.h"

#include "tests/support/TempDir.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace {

TEST(NormalizeDataPath, AppendsOneBackslashAndUpperCasesAsciiLettersOnly)
{
    // A path that ends in a backslash gets no second one, but a final "/" does not count as one,
    // and the empty path stays empty. The last literal is split before "e" because a hex escape
    // would take that letter as another digit.
    const struct {
        const char* dataPath;
        const char* normalized;
    } cases[] = {
        {"", ""},
        {"c:\\medidata\\clinic", "C:\\MEDIDATA\\CLINIC\\"},
        {"d:\\data\\a\\", "D:\\DATA\\A\\"},
        {"\\\\server\\share", "\\\\SERVER\\SHARE\\"},
        {"/srv/pm/data/", "/SRV/PM/DATA/\\"},
        // Digits, punctuation and the bytes of "é" and "ß" stay as they are.
        {"c:\\caf\xc3\xa9_2\\stra\xc3\x9f"
         "e",
         "C:\\CAF\xc3\xa9_2\\STRA\xc3\x9f"
         "E\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeDataPath(c.dataPath), c.normalized) << c.dataPath;
}

TEST(DictionaryPath, IsTheNormalizedDataPathFollowedByTheDictionaryFile)
{
    EXPECT_EQ(DictionaryPath("c:\\medidata\\clinic"), "C:\\MEDIDATA\\CLINIC\\MWDDF.ADD");
    EXPECT_EQ(DictionaryPath("d:\\data\\a\\"), "D:\\DATA\\A\\MWDDF.ADD");
    EXPECT_EQ(DictionaryPath(""), "MWDDF.ADD");
}

// Reads the root data path from a per-user settings file of the
// practice-management system, written the way a user or an installer would
// write it, in a fresh scratch settings folder.
std::string RootDataPathFrom(const char* settingsText)
{
    TempDir config;
    // Null leaves the folder without a file. Binary mode keeps "\n" and "\r\n" as given, and the
    // temporary stream closes here, before the file is read.
    if (settingsText) std::ofstream(config.file("PracticeManager.conf"), std::ios::binary) << settingsText;
    // Must come before the read: QSettings objects that already exist keep their old path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(config.path().string()));
    return GetRootDataPath();
}

#ifdef Q_OS_WIN
// GTEST_SKIP returns from the function it stands in, so this has to be used in the test body
// itself.
#define SKIP_WITHOUT_SETTINGS_FILE() GTEST_SKIP() << "The settings live in the registry here, not in a file."
#else
#define SKIP_WITHOUT_SETTINGS_FILE() (void)0
#endif

TEST(RootDataPath, IsTheStoredTextExactlyOrEmptyWhenMissing)
{
    SKIP_WITHOUT_SETTINGS_FILE();
    // Quotes go but the blanks inside them stay, an unquoted ";" ends the value, and the same key
    // under [Other] is ignored.
    const struct {
        const char* settings;
        const char* value;
    } cases[] = {
        {nullptr, ""},
        {"[General]\nOther%20Value=/srv/pm\n", ""},
        {"[General]\nRoot%20Data%20Path=/srv/pm/data\n", "/srv/pm/data"},
        {"[General]\nRoot Data Path=/srv/pm/data\n", "/srv/pm/data"},
        {"[General]\nRoot%20Data%20Path=C:\\\\MEDIDATA\n", "C:\\MEDIDATA"},
        {"[General]\nRoot%20Data%20Path=$HOME/pm\n", "$HOME/pm"},  // no expansion
        {"[General]\nRoot%20Data%20Path=\n", ""},
        // Commas and the blanks around them are part of the text.
        {"[General]\nRoot%20Data%20Path=/srv/a, /srv/b\n", "/srv/a, /srv/b"},
        {"[General]\nRoot%20Data%20Path=/srv/Smith, Jones ,and,  Lee\t,x\n", "/srv/Smith, Jones ,and,  Lee\t,x"},
        {"[General]\nRoot%20Data%20Path=C:\\\\Smith, Jones\\\\Data\n", "C:\\Smith, Jones\\Data"},
        {"[General]\nRoot%20Data%20Path=\"/srv/a, b\"\n", "/srv/a, b"},
        {"[General]\nRoot%20Data%20Path=/srv/a, \"b , c\", d\n", "/srv/a, b , c, d"},
        {"[General]\nRoot%20Data%20Path=/srv/a,\n", "/srv/a,"},
        {"[General]\nRoot%20Data%20Path=/srv/a, b ; a comment, not the path\n", "/srv/a, b"},
        {"[Other]\nRoot%20Data%20Path=/x, /y\r\n[General]\r\nRoot%20Data%20Path = /srv/a,  b\r\n", "/srv/a,  b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RootDataPathFrom(c.settings), c.value) << (c.settings ? c.settings : "no settings file");
}

TEST(RootDataPath, AValueThatIsNotOneStringIsAnError)
{
    SKIP_WITHOUT_SETTINGS_FILE();
    // A typed value alone, then one as part of a comma list: both must be refused, though a list
    // of plain texts is joined.
    for (const char* settings : {"[General]\nRoot%20Data%20Path=@ByteArray(/srv/a)\n",
                                 "[General]\nRoot%20Data%20Path=@ByteArray(/srv/a), /srv/b\n"}) {
        try {
            RootDataPathFrom(settings);
            ADD_FAILURE() << "no error for " << settings;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Invalid data type for 'Root Data Path'");
        }
    }
}

}  // namespace
