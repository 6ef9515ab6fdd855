// The window tests run the real windows under the program's own application
// object, so errors reach the error box as they do in the program.
#include "tests/support/TestCluster.h"
#include "ui/TolvaneApplication.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

QtMessageHandler gFrameworkHandler = nullptr;

// A critical message is a fault in any test: among others, the application
// object logs one when an error escaped its handler into the framework.
void FailOnCriticalMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg) ADD_FAILURE() << "Critical message: " << message.toStdString();
    gFrameworkHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    // The tests' practices have no dictionary users: the tests' password
    // (tests/support/TestCluster.h), without asking any secret store.
    qputenv("TOLVANE_DICTIONARY_PASSWORD", TestDictionaryPassword());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tolvane-test-bus");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform reads its fonts from a folder. A Windows build has
    // none of its own, and Wine passes no QT_* variable on to a program: the
    // Windows round names the folder in TOLVANE_TEST_FONTDIR.
    if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR") && qEnvironmentVariableIsSet("TOLVANE_TEST_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", qgetenv("TOLVANE_TEST_FONTDIR"));
    TolvaneApplication application(argc, argv);
    gFrameworkHandler = qInstallMessageHandler(FailOnCriticalMessages);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
