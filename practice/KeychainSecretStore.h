// The platform's secret store: on Linux the Secret Service, reached through
// QtKeychain (KeychainSecretStore.cpp; its insecure fallback stays off), on
// Windows the user's Credential Manager (KeychainSecretStoreWindows.cpp).
// Secrets are never written in the clear.
#pragma once

#include "practice/SecretStore.h"

#include <string>

class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(std::string service);

    // Both run the store's asynchronous job to its end in a local event
    // loop; a QCoreApplication (or QApplication) must exist.
    std::optional<std::string> Read(const std::string& key) override;
    void Write(const std::string& key, const std::string& secret) override;

private:
    std::string FService;
};
