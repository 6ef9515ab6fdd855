// The platform's secret store: on Linux the desktop's keyring, the Secret
// Service on the session bus, where there is one (KeychainSecretStore.cpp,
// SecretService.h); on Windows the user's Credential Manager
// (KeychainSecretStoreWindows.cpp). Secrets are never written in the clear,
// nor sent in the clear to the keyring.
#pragma once

#include "practice/SecretStore.h"

#include <string>

class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(std::string service);

    // Both wait for the store's answer (and for the user, where the keyring
    // asks to be unlocked); a QCoreApplication (or QApplication) must exist.
    std::optional<std::string> Read(const std::string& key) override;
    void Write(const std::string& key, const std::string& secret) override;

private:
    std::string FService;
};
