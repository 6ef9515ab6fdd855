// The platform's secret store reached through QtKeychain: the Secret Service
// on Linux, the credential store on Windows, the keychain on macOS. Secrets
// are never written in the clear: the insecure fallback stays off.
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
