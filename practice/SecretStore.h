// A store of secrets kept by the platform, one text per key.
#pragma once

#include <optional>
#include <string>

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret under the key; nothing when there is no such entry or no
    // store to ask. Any other failure raises an error.
    virtual std::optional<std::string> Read(const std::string& key) = 0;
    // Creates or replaces the entry; a failure raises an error.
    virtual void Write(const std::string& key, const std::string& secret) = 0;
};
