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
    // Creates or replaces the entry; a failure raises an error, and a
    // machine without a store (no desktop session) kNoKeyringReachable.
    virtual void Write(const std::string& key, const std::string& secret) = 0;
};

inline constexpr char kNoKeyringReachable[] =
    "No keyring is reachable here (a machine without a desktop session has none), so the password "
    "cannot be stored. Give it instead in a file of your own with --password-file FILE (readable by you "
    "alone), or in the environment variable TOLVANE_DICTIONARY_PASSWORD";
