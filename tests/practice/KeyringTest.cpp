// The password store against a real Secret Service (gnome-keyring on the
// private session bus of with-secret-service): a password an earlier version
// kept is found and replaced, and a keyring that stays locked is an error.
// The test speaks to the service over the bus itself to look at and lock
// the keyring.
#include "practice/DictionaryPassword.h"
#include "practice/SecretService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

const char* const kService = "org.freedesktop.secrets";
const char* const kServicePath = "/org/freedesktop/secrets";
const char* const kServiceInterface = "org.freedesktop.Secret.Service";

// The item of the dictionary password as the keyring library of earlier
// versions wrote it.
const QString kEarlierLabel = "Tolvane";
const SecretAttributes kEarlierAttributes = {
    {"server", "Tolvane"}, {"user", "dictionary password"}, {"type", "plaintext"}, {"xdg:schema", "org.qt.keychain"}};

QList<QVariant> CallService(const char* method, const QList<QVariant>& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kServicePath, kServiceInterface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() == QDBusMessage::ErrorMessage) throw std::runtime_error(reply.errorMessage().toStdString());
    return reply.arguments();
}

// The items that hold the dictionary password, locked or not.
int PasswordItems()
{
    qDBusRegisterMetaType<SecretAttributes>();
    const QList<QVariant> found = CallService(
        "SearchItems", {QVariant::fromValue(SecretAttributes{{"server", "Tolvane"}, {"user", "dictionary password"}})});
    return static_cast<int>(qdbus_cast<QList<QDBusObjectPath>>(found.value(0)).size() +
                            qdbus_cast<QList<QDBusObjectPath>>(found.value(1)).size());
}

QDBusObjectPath DefaultKeyring()
{
    return qdbus_cast<QDBusObjectPath>(CallService("ReadAlias", {QString("default")}).value(0));
}

void LockTheDefaultKeyring() { CallService("Lock", {QVariant::fromValue(QList<QDBusObjectPath>{DefaultKeyring()})}); }

void DeleteTheDefaultKeyring()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, DefaultKeyring().path(),
                                                             "org.freedesktop.Secret.Collection", "Delete");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() == QDBusMessage::ErrorMessage) throw std::runtime_error(reply.errorMessage().toStdString());
}

std::string ErrorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// Runs only inside with-secret-service, on a fresh keyring of its own.
class RealKeyring : public testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("TOLVANE_TEST_SECRET_SERVICE"))
            GTEST_SKIP() << "Runs only on the private keyring session of with-secret-service.";
        qunsetenv("TOLVANE_DICTIONARY_PASSWORD");
    }
};

using Keyring = RealKeyring;
using LockedKeyring = RealKeyring;
using NoKeyring = RealKeyring;

TEST_F(Keyring, FindsAndReplacesThePasswordAnEarlierVersionKept)
{
    SecretService().Store(kEarlierLabel, kEarlierAttributes, "kept earlier");
    EXPECT_EQ(ReadDictionaryPassword(), "kept earlier");
    StoreDictionaryPassword("kept now");
    EXPECT_EQ(ReadDictionaryPassword(), "kept now");
    EXPECT_EQ(PasswordItems(), 1) << "the earlier item is replaced, not kept beside the new one";
}

// Without a display the keyring's prompt cannot show, which is as good as
// the user dismissing it.
TEST_F(LockedKeyring, ThatStaysLockedIsAnErrorForReadingAndStoring)
{
    StoreDictionaryPassword("s3cret");
    LockTheDefaultKeyring();
    EXPECT_EQ(ErrorOf([] { ReadDictionaryPassword(); }),
              "Could not read from the secret store: the keyring stayed locked (its prompt was dismissed)");
    EXPECT_EQ(ErrorOf([] { StoreDictionaryPassword("other"); }),
              "Could not write to the secret store: the keyring stayed locked (its prompt was dismissed)");
}

// A keyring is made on the first store, in a prompt of its own (where the
// user chooses its password).
TEST_F(NoKeyring, ThatTheUserDoesNotMakeIsAnErrorForStoringAndHoldsNoPassword)
{
    DeleteTheDefaultKeyring();
    ASSERT_EQ(DefaultKeyring().path(), "/");
    EXPECT_EQ(ReadDictionaryPassword(), "");
    EXPECT_EQ(ErrorOf([] { StoreDictionaryPassword("s3cret"); }),
              "Could not write to the secret store: the keyring's prompt was dismissed");
}

}  // namespace
