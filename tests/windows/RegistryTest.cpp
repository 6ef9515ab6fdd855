// The root data directory on Windows comes from the registry, where the
// practice-management system's installer writes it: "Root Data Path" under
// HKEY_CURRENT_USER\Software\PracticeManager. The values are written with
// Windows' own reg.exe, as an installer or an administrator would.
#include "practice/RootDataPath.h"

#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

const char* const kKey = "HKCU\\Software\\PracticeManager";
const char* const kValue = "Root Data Path";

void Reg(const QStringList& arguments)
{
    QProcess reg;
    reg.start("reg", arguments);
    ASSERT_TRUE(reg.waitForFinished(60000)) << "reg.exe did not finish";
    ASSERT_EQ(reg.exitCode(), 0) << reg.readAllStandardError().toStdString()
                                 << reg.readAllStandardOutput().toStdString();
}

void RegAdd(const char* type, const QString& data) { Reg({"add", kKey, "/v", kValue, "/t", type, "/d", data, "/f"}); }

// Keeps the user's own value, if there is one, and puts it back.
class RootDataPathInRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings settings(kKey, QSettings::NativeFormat);
        if (settings.contains(kValue)) FSaved = settings.value(kValue);
    }
    void TearDown() override
    {
        QSettings settings(kKey, QSettings::NativeFormat);
        if (FSaved)
            settings.setValue(kValue, *FSaved);
        else
            settings.remove(kValue);
    }

private:
    std::optional<QVariant> FSaved;
};

TEST_F(RootDataPathInRegistry, IsTheStoredTextExactly)
{
    const char* const paths[] = {
        "C:\\PM\\Data",
        "\\\\server\\share\\PM Data",
        "D:\\Data, old and new\\Practices",  // commas stay part of the path
        " C:\\Blank around ,  ",
        "C:\\Caf\xc3\xa9 Gro\xc3\x9f",
    };
    for (const char* path : paths) {
        RegAdd("REG_SZ", QString::fromUtf8(path));
        EXPECT_EQ(GetRootDataPath(), path);
    }
}

TEST_F(RootDataPathInRegistry, IsEmptyWithoutTheValueAndAnErrorForANumber)
{
    RegAdd("REG_SZ", "C:\\PM");
    Reg({"delete", kKey, "/v", kValue, "/f"});
    EXPECT_EQ(GetRootDataPath(), "");

    RegAdd("REG_DWORD", "7");
    try {
        GetRootDataPath();
        FAIL() << "a number was taken for a path";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid data type for 'Root Data Path'");
    }
}

}  // namespace
