// One conversation with the Secret Service, the keyring of a Linux desktop
// (GNOME Keyring, KeePassXC, KDE's wallet), on the session bus: a session
// whose secrets travel encrypted (SecretTransfer.h), and the few calls the
// password store makes. Each call waits for the service's answer; where the
// keyring must first be unlocked, the user answers its prompt
// (SecretServicePrompt.h). A failure raises an error with the service's words.
#pragma once

#include "practice/SecretTransfer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <string>

using SecretAttributes = QMap<QString, QString>;

class SecretService {
public:
    // Whether a Secret Service runs on the session bus or can be started
    // there. A QCoreApplication must exist.
    static bool Reachable();

    // Opens the session.
    SecretService();
    ~SecretService();
    SecretService(const SecretService&) = delete;
    SecretService& operator=(const SecretService&) = delete;

    // The items of every collection whose attributes include `attributes`,
    // unlocked first where they are locked.
    QList<QDBusObjectPath> UnlockedItems(const SecretAttributes& attributes);
    std::string SecretOf(const QDBusObjectPath& item);
    // Keeps the secret in the default collection (made first if there is
    // none), replacing the item with the same attributes.
    void Store(const QString& label, const SecretAttributes& attributes, const std::string& secret);

private:
    QDBusMessage Ask(const QString& path, const char* interface, const char* method, const QList<QVariant>& arguments);
    // Ask's answer; an error raises the service's words.
    QList<QVariant> Call(const QString& path, const char* interface, const char* method,
                         const QList<QVariant>& arguments);
    QList<QDBusObjectPath> Unlocked(const QList<QDBusObjectPath>& objects);
    QDBusObjectPath DefaultCollection();
    // The object a call made, or, when the call needs the user first, the
    // one its prompt made.
    QDBusObjectPath MadeOrPrompted(const QList<QVariant>& reply);

    QDBusConnection FBus;
    SecretTransfer FTransfer;
    QDBusObjectPath FSession;
};
