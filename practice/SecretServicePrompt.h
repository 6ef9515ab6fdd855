// A prompt of the Secret Service: the keyring's own dialog, in which the
// user unlocks a keyring (or makes a new one) before the service answers a
// call. Tolvane shows it and waits for the user's answer, processing events
// meanwhile, so that a window stays drawn.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include <optional>

class SecretServicePrompt : public QObject {
    Q_OBJECT

public:
    // Shows the prompt at `prompt` of the service `service` and waits for its
    // end: the prompt's result, or nothing when the user dismissed it (or
    // the service went away meanwhile).
    static std::optional<QVariant> Answer(QDBusConnection bus, const QString& service, const QDBusObjectPath& prompt);

private slots:
    void Completed(bool dismissed, const QDBusVariant& result);

private:
    bool FEnded = false;
    std::optional<QVariant> FResult;
};
