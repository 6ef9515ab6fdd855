// The practice tests run with an application object, which the secret store needs.
#include <QCoreApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Outside the private keyring session these tests must never reach the
    // user's own secret store: point the session bus at nothing.
    if (!qEnvironmentVariableIsSet("TOLVANE_TEST_SECRET_SERVICE"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tolvane-test-bus");
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
