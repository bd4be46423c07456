#include "server/Credentials.hpp"

#include <sodium.h>
#include <stdexcept>

namespace zeroin::server {

Credentials::Credentials() {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
    dummyHash = HashPassword(NewToken());
}

std::string Credentials::HashPassword(std::string_view password) const {
    char out[crypto_pwhash_STRBYTES];
    // The string written to out carries its own salt and cost settings, so verifying needs only
    // that string and the password.
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("out of memory while hashing a password");
    }
    return out;
}

bool Credentials::VerifyPassword(const std::string& hash, std::string_view password) const {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void Credentials::VerifyDummy(std::string_view password) const {
    (void)VerifyPassword(dummyHash, password);
}

std::string Credentials::NewToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // 32 bytes give 43 characters: ten groups of 3 bytes make 40, the last 2 bytes make 3.
    char out[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(out, sizeof out, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(bytes, sizeof bytes);
    return out;
}

std::uint32_t Credentials::NewSeed() {
    return randombytes_random();
}

std::string Credentials::HashToken(std::string_view token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

} // namespace zeroin::server
