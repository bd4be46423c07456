#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zeroin::server {

// Password hashing (Argon2id) and session tokens. Only hashes of either ever reach storage.
class Credentials {
public:
    // Initialises libsodium; throws when it cannot.
    Credentials();

    std::string HashPassword(std::string_view password) const;
    bool VerifyPassword(const std::string& hash, std::string_view password) const;
    // Verifies against a hash of no account, so an unknown address costs as much as a wrong password.
    void VerifyDummy(std::string_view password) const;

    // 256 random bits, URL-safe base64 without padding (43 characters).
    static std::string NewToken();
    // A uniformly random 32-bit seed from the system's secure source: nobody can foresee the next.
    static std::uint32_t NewSeed();
    // Hex SHA-256 of the token: the form sessions are stored and looked up in.
    static std::string HashToken(std::string_view token);

private:
    std::string dummyHash;
};

} // namespace zeroin::server
