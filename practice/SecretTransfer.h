// The encryption of a secret on its way between Tolvane and the Secret
// Service, so that it never crosses the session bus in the clear: the
// service's "dh-ietf1024-sha256-aes128-cbc-pkcs7" session. Each side makes a
// Diffie-Hellman key pair in the IETF's 1024-bit MODP group (the Second
// Oakley Group, generator 2); the shared number, as 128 big-endian bytes,
// gives a 16-byte key through HKDF with SHA-256 (no salt, no info); each
// secret is then sent AES-128-CBC encrypted with PKCS#7 padding under a
// random 16-byte IV, which travels as the secret's parameters.
#pragma once

#include <QByteArray>

#include <array>
#include <memory>
#include <string>

struct EncryptedSecret {
    QByteArray iv;
    QByteArray ciphertext;
};

class SecretTransfer {
public:
    static constexpr char kAlgorithm[] = "dh-ietf1024-sha256-aes128-cbc-pkcs7";

    // Makes a fresh key pair.
    SecretTransfer();
    ~SecretTransfer();
    SecretTransfer(const SecretTransfer&) = delete;
    SecretTransfer& operator=(const SecretTransfer&) = delete;

    // Tolvane's public number, big-endian, for the service.
    QByteArray PublicKey() const;
    // Derives the key from the service's public number; a number outside
    // the group raises an error.
    void Agree(const QByteArray& servicePublicKey);

    EncryptedSecret Encrypt(const std::string& secret) const;
    // A secret that does not decrypt under the key raises an error.
    std::string Decrypt(const EncryptedSecret& secret) const;

private:
    struct KeyPair;
    std::unique_ptr<KeyPair> FKeyPair;
    std::array<unsigned char, 16> FKey{};
    bool FAgreed = false;
};
