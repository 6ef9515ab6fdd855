#include "practice/KeychainSecretStore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QString>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringList>
#endif

#include <stdexcept>
#include <utility>

namespace {

// Starts the job and processes events until it reports back. The loop does
// not rely on QEventLoop::exec(), which returns at once after the
// application has been asked to quit.
void RunToEnd(QKeychain::Job& job)
{
    if (!QCoreApplication::instance()) throw std::logic_error("The secret store needs an application object.");
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, [&finished] { finished = true; });
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    QEventLoop loop;
    while (!finished) loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

// On Linux the store is a service on the session bus. Without a session bus,
// or with no secret service on it, the keychain reports a general error; that
// case means "no store" just as NoBackendAvailable does elsewhere.
bool NoStoreReachable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return true;
    const QStringList storeServices = {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5",
                                       "org.kde.kwalletd"};
    const QStringList activatable = bus.interface()->activatableServiceNames();
    for (const QString& service : storeServices)
        if (bus.interface()->isServiceRegistered(service) || activatable.contains(service)) return false;
    return true;
#else
    return false;
#endif
}

bool NoStore(const QKeychain::Job& job)
{
    return job.error() == QKeychain::NoBackendAvailable || (job.error() == QKeychain::OtherError && NoStoreReachable());
}

[[noreturn]] void Fail(const char* what, const QKeychain::Job& job)
{
    throw std::runtime_error(std::string(what) + ": " + job.errorString().toStdString());
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(std::string service) : FService(std::move(service)) {}

std::optional<std::string> KeychainSecretStore::Read(const std::string& key)
{
    QKeychain::ReadPasswordJob job(QString::fromStdString(FService));
    job.setKey(QString::fromStdString(key));
    RunToEnd(job);
    if (job.error() == QKeychain::NoError) return job.textData().toStdString();
    if (job.error() == QKeychain::EntryNotFound || NoStore(job)) return std::nullopt;
    Fail("Could not read from the secret store", job);
}

void KeychainSecretStore::Write(const std::string& key, const std::string& secret)
{
    QKeychain::WritePasswordJob job(QString::fromStdString(FService));
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromStdString(secret));
    RunToEnd(job);
    if (job.error() != QKeychain::NoError && NoStore(job)) throw std::runtime_error(kNoKeyringReachable);
    if (job.error() != QKeychain::NoError) Fail("Could not write to the secret store", job);
}
