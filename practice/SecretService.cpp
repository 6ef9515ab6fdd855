/*
 * Turns the password store's reads and writes into blocking D-Bus calls within one session that
 * the constructor opens. Ask hands back an error reply as it is, while Call, built on it, throws
 * the error. The constructor agrees the key first, since SecretOf and Store encrypt or decrypt
 * with it. Where a reply carries a prompt's path instead of a result, Unlocked and MadeOrPrompted
 * wait for the user through SecretServicePrompt and take the result from there.
 */
#include "practice/SecretService.h"

#include "practice/SecretServicePrompt.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

#include <stdexcept>

namespace {

const char* const kService = "org.freedesktop.secrets";
const char* const kServicePath = "/org/freedesktop/secrets";
const char* const kServiceInterface = "org.freedesktop.Secret.Service";
const char* const kCollectionInterface = "org.freedesktop.Secret.Collection";
const char* const kItemInterface = "org.freedesktop.Secret.Item";
const char* const kSessionInterface = "org.freedesktop.Secret.Session";
// D-Bus has no null object path, so the service sends "/" for no alias, nothing made yet or no
// prompt needed.
const char* const kNoObject = "/";
const char* const kNotSupported = "org.freedesktop.DBus.Error.NotSupported";

// A secret as the service sends and takes it: (oayays).
struct SecretValue {
    QDBusObjectPath session;
    // Holds the IV of the AES encryption; `value` holds the ciphertext.
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The order of the fields is the wire signature, so it must stay the same here, in operator>> and
// in (oayays). The begin and end calls give the parentheses; without them four separate arguments
// would be written.
QDBusArgument& operator<<(QDBusArgument& argument, const SecretValue& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SecretValue& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

}  // namespace

// The macro specialises a Qt template and so must stand at global scope, which is why the unnamed
// namespace closes before it and opens again after it.
Q_DECLARE_METATYPE(SecretValue)

namespace {

void RegisterTypes()
{
    // A static local is initialised once, even with several threads, so later calls cost nothing.
    // Without the registration QtDBus could not marshal a SecretValue or the attribute map inside
    // a QVariant.
    static const bool registered = [] {
        qDBusRegisterMetaType<SecretValue>();
        qDBusRegisterMetaType<SecretAttributes>();
        return true;
    }();
    (void)registered;
}

QDBusConnection SessionBus()
{
    // Checked before the bus is touched, so a caller without an application object gets a plain
    // error at once.
    if (!QCoreApplication::instance()) throw std::logic_error("The secret store needs an application object.");
    RegisterTypes();
    return QDBusConnection::sessionBus();
}

// The reply's arguments; an error reply raises its words.
QList<QVariant> Answer(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage) return reply.arguments();
    // An error reply may carry a name but no text; the name then stands in, so the exception is
    // not blank.
    const QString words = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    throw std::runtime_error(words.toStdString());
}

QList<QDBusObjectPath> ObjectList(const QVariant& value) { return qdbus_cast<QList<QDBusObjectPath>>(value); }

}  // namespace

bool SecretService::Reachable()
{
    QDBusConnection bus = SessionBus();
    if (!bus.isConnected()) return false;
    QDBusConnectionInterface* names = bus.interface();
    // The names that can be started are asked for only when the service is not running yet. A
    // keyring that D-Bus would start on the first call therefore counts as reachable.
    return names->isServiceRegistered(kService) || names->activatableServiceNames().value().contains(kService);
}

// FTransfer has made its key pair by the time the body runs, as members are built first. If the
// body throws, the destructor does not run, so no Close is sent for a session that was never
// opened.
SecretService::SecretService() : FBus(SessionBus())
{
    // Ask rather than Call, because the error's name is needed to tell an unsupported algorithm
    // from other failures; Answer below raises those others.
    const QDBusMessage reply =
        Ask(kServicePath, kServiceInterface, "OpenSession",
            {QString(SecretTransfer::kAlgorithm), QVariant::fromValue(QDBusVariant(FTransfer.PublicKey()))});
    if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == kNotSupported)
        throw std::runtime_error(std::string("the keyring cannot take secrets encrypted (") +
                                 SecretTransfer::kAlgorithm + "), and Tolvane sends none in the clear");
    const QList<QVariant> answer = Answer(reply);
    // The reply is the service's public number inside a variant, then the session's path. value()
    // gives an empty QVariant for a missing argument, so a short reply yields no bytes, which read
    // as the number 0, and Agree refuses it.
    FTransfer.Agree(qdbus_cast<QDBusVariant>(answer.value(0)).variant().toByteArray());
    FSession = qdbus_cast<QDBusObjectPath>(answer.value(1));
}

SecretService::~SecretService()
{
    // Closing needs no answer; the session ends with the connection anyway.
    FBus.send(QDBusMessage::createMethodCall(kService, FSession.path(), kSessionInterface, "Close"));
}

QDBusMessage SecretService::Ask(const QString& path, const char* interface, const char* method,
                                const QList<QVariant>& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
    call.setArguments(arguments);
    // Blocks until the reply comes. A failure arrives as a message of type ErrorMessage and not as
    // an exception, so callers must pass it to Answer or look at its type.
    return FBus.call(call);
}

QList<QVariant> SecretService::Call(const QString& path, const char* interface, const char* method,
                                    const QList<QVariant>& arguments)
{
    return Answer(Ask(path, interface, method, arguments));
}

// Unlock replies with the objects it could unlock at once and a prompt's path. With "/" as the
// path the first list is the result; otherwise the list comes from the completed prompt. The
// result may be shorter than `objects`, even empty, so callers check it.
QList<QDBusObjectPath> SecretService::Unlocked(const QList<QDBusObjectPath>& objects)
{
    const QList<QVariant> reply = Call(kServicePath, kServiceInterface, "Unlock", {QVariant::fromValue(objects)});
    const QDBusObjectPath prompt = qdbus_cast<QDBusObjectPath>(reply.value(1));
    if (prompt.path() == kNoObject) return ObjectList(reply.value(0));
    const std::optional<QVariant> answer = SecretServicePrompt::Answer(FBus, kService, prompt);
    if (!answer) throw std::runtime_error("the keyring stayed locked (its prompt was dismissed)");
    return ObjectList(*answer);
}

QList<QDBusObjectPath> SecretService::UnlockedItems(const SecretAttributes& attributes)
{
    const QList<QVariant> reply =
        Call(kServicePath, kServiceInterface, "SearchItems", {QVariant::fromValue(attributes)});
    const QList<QDBusObjectPath> unlocked = ObjectList(reply.value(0));
    const QList<QDBusObjectPath> locked = ObjectList(reply.value(1));
    // Locked items are unlocked only when no unlocked one matches, so the user sees no prompt
    // while a usable item is at hand. With one unlocked and two locked matches, just the unlocked
    // one is returned.
    return unlocked.isEmpty() && !locked.isEmpty() ? Unlocked(locked) : unlocked;
}

std::string SecretService::SecretOf(const QDBusObjectPath& item)
{
    // The session's path tells the service which agreed key to encrypt the secret under; FTransfer
    // holds the same key.
    const QList<QVariant> reply = Call(item.path(), kItemInterface, "GetSecret", {QVariant::fromValue(FSession)});
    const SecretValue secret = qdbus_cast<SecretValue>(reply.value(0));
    return FTransfer.Decrypt({secret.parameters, secret.value});
}

// CreateCollection and CreateItem both reply with the new object and then a prompt, which is what
// lets one method serve both. A path other than "/" in first place means the object exists already
// and the prompt is ignored.
QDBusObjectPath SecretService::MadeOrPrompted(const QList<QVariant>& reply)
{
    QDBusObjectPath made = qdbus_cast<QDBusObjectPath>(reply.value(0));
    if (made.path() != kNoObject) return made;
    const std::optional<QVariant> answer =
        SecretServicePrompt::Answer(FBus, kService, qdbus_cast<QDBusObjectPath>(reply.value(1)));
    if (!answer) throw std::runtime_error("the keyring's prompt was dismissed");
    return qdbus_cast<QDBusObjectPath>(*answer);
}

// Reads the alias "default" and, when it points to nothing, creates a collection under that same
// alias, so that the next ReadAlias finds it instead of making another.
QDBusObjectPath SecretService::DefaultCollection()
{
    QDBusObjectPath alias =
        qdbus_cast<QDBusObjectPath>(Call(kServicePath, kServiceInterface, "ReadAlias", {QString("default")}).value(0));
    if (alias.path() != kNoObject) return alias;
    const QVariantMap properties = {{"org.freedesktop.Secret.Collection.Label", QString("Default keyring")}};
    return MadeOrPrompted(Call(kServicePath, kServiceInterface, "CreateCollection", {properties, QString("default")}));
}

void SecretService::Store(const QString& label, const SecretAttributes& attributes, const std::string& secret)
{
    // Unlocked before the item is made, since a locked collection cannot take one. This may show a
    // prompt, and DefaultCollection may have shown one before it.
    const QList<QDBusObjectPath> collection = Unlocked({DefaultCollection()});
    if (collection.isEmpty()) throw std::runtime_error("the keyring stayed locked");
    const EncryptedSecret encrypted = FTransfer.Encrypt(secret);
    const SecretValue value = {FSession, encrypted.iv, encrypted.ciphertext, "text/plain"};
    const QVariantMap properties = {{"org.freedesktop.Secret.Item.Label", label},
                                    {"org.freedesktop.Secret.Item.Attributes", QVariant::fromValue(attributes)}};
    // The final `true` asks the service to replace an item with equal attributes; with false a
    // second one would be added. The path returned is not needed, but MadeOrPrompted must still
    // run, as the item may wait on a prompt.
    MadeOrPrompted(Call(collection.front().path(), kCollectionInterface, "CreateItem",
                        {properties, QVariant::fromValue(value), true}));
}
