/*
 * Holds one side of the key agreement and the cipher that uses its result. The constructor makes
 * the key pair, PublicKey gives out the public half, and Agree turns the peer's number into FKey;
 * until then Encrypt and Decrypt refuse to work. OpenSSL objects sit in owning pointers, and each
 * failure leaves as an exception through Fail.
 */
#include "practice/SecretTransfer.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

// 1024 / 8 = 128. Both the public number and the shared number are written at this full width.
constexpr int kGroupBytes = 128;  // the 1024-bit group
constexpr int kIvBytes = 16;

// Clears the number's memory before freeing it, as some of these numbers are private.
struct BignumFree {
    void operator()(BIGNUM* number) const { BN_clear_free(number); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;

struct ContextFree {
    void operator()(BN_CTX* context) const { BN_CTX_free(context); }
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
template <typename Context>
using ContextOf = std::unique_ptr<Context, ContextFree>;

[[noreturn]] void Fail(const char* what)
{
    throw std::runtime_error(std::string("the encryption of the transfer failed (") + what + ")");
}

// Takes ownership of the number; null, which OpenSSL returns when it cannot allocate, becomes an
// exception.
Bignum Checked(BIGNUM* number)
{
    if (!number) Fail("no memory");
    return Bignum(number);
}

Bignum Prime() { return Checked(BN_get_rfc2409_prime_1024(nullptr)); }

// base ^ exponent mod the group's prime, in constant time.
Bignum Power(const BIGNUM& base, const BIGNUM& exponent)
{
    const Bignum prime = Prime();
    Bignum result = Checked(BN_new());
    ContextOf<BN_CTX> context(BN_CTX_new());
    if (!context || !BN_mod_exp_mont_consttime(result.get(), &base, &exponent, prime.get(), context.get(), nullptr))
        Fail("modular power");
    return result;
}

// Pads with zeros on the left: the number 2 at width 128 gives 127 zero bytes and then 0x02. Both
// sides must hash the same bytes, so a short shared number may not lose its leading zeros. A
// number too wide for `width` fails.
QByteArray BigEndian(const BIGNUM& number, int width)
{
    QByteArray bytes(width, '\0');
    if (BN_bn2binpad(&number, reinterpret_cast<unsigned char*>(bytes.data()), width) != width) Fail("number width");
    return bytes;
}

std::array<unsigned char, 16> DerivedKey(QByteArray shared)
{
    std::array<unsigned char, 16> key{};
    std::size_t length = key.size();
    ContextOf<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    // The steps must run in this order, and the first that fails stops the chain. `length` goes in
    // as the room in `key` and comes back as the bytes written.
    const bool derived = context && EVP_PKEY_derive_init(context.get()) > 0 &&
                         EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) > 0 &&
                         EVP_PKEY_CTX_set1_hkdf_key(context.get(), reinterpret_cast<unsigned char*>(shared.data()),
                                                    static_cast<int>(shared.size())) > 0 &&
                         EVP_PKEY_derive(context.get(), key.data(), &length) > 0 && length == key.size();
    // Wiped before the result is checked, so the shared number is cleared on failure too.
    OPENSSL_cleanse(shared.data(), static_cast<std::size_t>(shared.size()));
    if (!derived) Fail("key derivation");
    return key;
}

// Runs AES-128-CBC with PKCS#7 padding over `input`, one way or the other.
QByteArray Aes(bool encrypt, const unsigned char* key, const QByteArray& iv, const QByteArray& input)
{
    // OpenSSL reads 16 bytes from the IV's pointer without knowing its length, so a shorter IV
    // from the service would be read past its end.
    if (iv.size() != kIvBytes) Fail("IV length");
    ContextOf<EVP_CIPHER_CTX> context(EVP_CIPHER_CTX_new());
    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes of input become 16, and 16
    // become 32. The surplus is cut off at the end.
    QByteArray output(input.size() + kIvBytes, '\0');
    int written = 0, last = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    const auto* in = reinterpret_cast<const unsigned char*>(input.constData());
    const bool done = context &&
                      EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key,
                                        reinterpret_cast<const unsigned char*>(iv.constData()), encrypt ? 1 : 0) &&
                      EVP_CipherUpdate(context.get(), out, &written, in, static_cast<int>(input.size())) &&
                      EVP_CipherFinal_ex(context.get(), out + written, &last);
    if (!done) {
        // A failed decryption may already have written part of the plaintext here.
        OPENSSL_cleanse(output.data(), static_cast<std::size_t>(output.size()));
        Fail(encrypt ? "encryption" : "a secret that does not decrypt");
    }
    output.truncate(written + last);
    return output;
}

}  // namespace

struct SecretTransfer::KeyPair {
    Bignum privateKey;
    QByteArray publicKey;
};

SecretTransfer::SecretTransfer() : FKeyPair(std::make_unique<KeyPair>())
{
    // A private number from 2 to p - 2.
    const Bignum prime = Prime();
    Bignum range = Checked(BN_dup(prime.get()));
    Bignum privateKey = Checked(BN_new());
    // With range = p - 3 the random number lies from 0 to p - 4, and adding 2 moves it to 2 to p -
    // 2.
    if (!BN_sub_word(range.get(), 3) || !BN_priv_rand_range(privateKey.get(), range.get()) ||
        !BN_add_word(privateKey.get(), 2))
        Fail("private key");
    BN_set_flags(privateKey.get(), BN_FLG_CONSTTIME);
    Bignum generator = Checked(BN_new());
    if (!BN_set_word(generator.get(), 2)) Fail("generator");
    FKeyPair->publicKey = BigEndian(*Power(*generator, *privateKey), kGroupBytes);
    FKeyPair->privateKey = std::move(privateKey);
}

SecretTransfer::~SecretTransfer() { OPENSSL_cleanse(FKey.data(), FKey.size()); }

QByteArray SecretTransfer::PublicKey() const { return FKeyPair->publicKey; }

void SecretTransfer::Agree(const QByteArray& servicePublicKey)
{
    Bignum peer = Checked(BN_bin2bn(reinterpret_cast<const unsigned char*>(servicePublicKey.constData()),
                                    static_cast<int>(servicePublicKey.size()), nullptr));
    // A number from 2 to p - 2: 0, 1 and p - 1 would give a key anyone knows.
    Bignum highest = Prime();
    if (!BN_sub_word(highest.get(), 2)) Fail("group bounds");
    // 0 and 1 fail the first test; p - 1 fails the second, as `highest` is p - 2.
    if (BN_cmp(peer.get(), BN_value_one()) <= 0 || BN_cmp(peer.get(), highest.get()) > 0)
        Fail("the service's public number lies outside the group");
    FKey = DerivedKey(BigEndian(*Power(*peer, *FKeyPair->privateKey), kGroupBytes));
    // Set last, so a refused number or a failed derivation on the first call leaves the object
    // without a usable key.
    FAgreed = true;
}

EncryptedSecret SecretTransfer::Encrypt(const std::string& secret) const
{
    if (!FAgreed) Fail("no key agreed");
    // A fresh IV for each call makes equal secrets encrypt differently; it is returned with the
    // ciphertext because Decrypt needs it.
    QByteArray iv(kIvBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), kIvBytes) != 1) Fail("random IV");
    return {iv, Aes(true, FKey.data(), iv, QByteArray::fromStdString(secret))};
}

std::string SecretTransfer::Decrypt(const EncryptedSecret& secret) const
{
    if (!FAgreed) Fail("no key agreed");
    QByteArray plain = Aes(false, FKey.data(), secret.iv, secret.ciphertext);
    std::string text = plain.toStdString();
    // The decrypted bytes are wiped once the string holds its own copy.
    OPENSSL_cleanse(plain.data(), static_cast<std::size_t>(plain.size()));
    return text;
}
