/*
 * Keeps secrets as items of the desktop keyring, found by service and key. Both operations first
 * ask whether a keyring is reachable: without one a read finds nothing, while a write throws,
 * since the secret would otherwise be lost unnoticed. Each call then opens its own SecretService
 * inside WithTheStore, which puts the failed operation in front of the error text.
 */
#include "practice/KeychainSecretStore.h"

#include "practice/SecretService.h"

#include <QString>

#include <stdexcept>
#include <utility>

namespace {

// The attributes of the item that holds a secret, as the keyring library of
// earlier versions wrote them, so that a password stored by one of those is
// found and replaced.
SecretAttributes SearchAttributes(const std::string& service, const std::string& key)
{
    return {{"server", QString::fromStdString(service)}, {"user", QString::fromStdString(key)}};
}

// Extends the search attributes instead of listing them again, so that an item Write stores still
// matches the smaller set Read looks for.
SecretAttributes ItemAttributes(const std::string& service, const std::string& key)
{
    SecretAttributes attributes = SearchAttributes(service, key);
    attributes.insert("type", "plaintext");
    attributes.insert("xdg:schema", "org.qt.keychain");
    return attributes;
}

// Runs `work` and returns its result. The logic_error handler has to stand first: those errors
// pass unchanged, while other standard exceptions become a runtime_error that begins with `what`.
template <typename Work>
auto WithTheStore(const char* what, Work work)
{
    try {
        return work();
    } catch (const std::logic_error&) {
        throw;
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string(what) + ": " + error.what());
    }
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(std::string service) : FService(std::move(service)) {}

std::optional<std::string> KeychainSecretStore::Read(const std::string& key)
{
    if (!SecretService::Reachable()) return std::nullopt;
    return WithTheStore("Could not read from the secret store", [&]() -> std::optional<std::string> {
        SecretService store;
        const QList<QDBusObjectPath> items = store.UnlockedItems(SearchAttributes(FService, key));
        if (items.isEmpty()) return std::nullopt;
        // Where several items match, the first one is taken.
        return store.SecretOf(items.front());
    });
}

void KeychainSecretStore::Write(const std::string& key, const std::string& secret)
{
    if (!SecretService::Reachable()) throw std::runtime_error(kNoKeyringReachable);
    WithTheStore("Could not write to the secret store", [&] {
        SecretService store;
        store.Store(QString::fromStdString(FService), ItemAttributes(FService, key), secret);
    });
}
