#include "protocol/EmailRule.hpp"
#include "server/BodyFields.hpp"
#include "server/Clock.hpp"
#include "server/GameService.hpp"
#include "server/JsonReplies.hpp"

namespace zeroin::server {

namespace {

using nlohmann::json;
namespace error = protocol::error;

std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (const unsigned char c : text) {
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

// Addresses are one account whatever their case; the game's rule also accepts one trailing line break,
// which is not part of the address.
std::string NormaliseEmail(std::string email) {
    if (!email.empty() && email.back() == '\n') {
        email.pop_back();
        if (!email.empty() && email.back() == '\r') {
            email.pop_back();
        }
    }
    for (auto& c : email) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return email;
}

Response RateLimited() {
    auto response =
        Error(429, error::RateLimited, "too many sign-in requests from this address; try again shortly");
    response.headers.emplace_back("Retry-After", "1");
    return response;
}

} // namespace

std::string GameService::StoredAddress(const std::string& userName) {
    return NormaliseEmail(userName);
}

std::string GameService::LockoutSubjectOf(const std::string& storedAddress) {
    return "address:" + storedAddress;
}

std::int64_t GameService::NewAttemptId() {
    const std::lock_guard lock(attemptMutex);
    return static_cast<std::int64_t>(attemptIds() >> 1);
}

Response GameService::Authenticate(const json& body, const std::string& client) {
    if (!authLimiter.Allow(client, std::chrono::steady_clock::now())) {
        return RateLimited();
    }
    const auto& userName = StringField(body, "userName");
    const auto& password = StringField(body, "password");
    if (HasNul(userName) || !zeroin::protocol::IsEmailValid(userName)) {
        return AccountError(400, error::InvalidEmail, "the user name is not a valid e-mail address",
                            {{error::DetailsMember, error::InvalidEmail}});
    }
    if (password.size() > config.limits.maxPasswordBytes) {
        return AccountError(400, error::PasswordTooLong, "the password is too long",
                            {{error::DetailsMember, error::PasswordTooLong}});
    }
    const auto email = NormaliseEmail(userName);
    const std::vector<SignInSubject> subjects = {{LockoutSubjectOf(email), config.lockoutFailuresPerAddress},
                                                 {"client:" + client, config.lockoutFailuresPerClient}};
    const auto locked = [] {
        return AccountError(423, error::Locked,
                            "too many failed sign-ins; this account is locked for a while",
                            {{error::DetailsMember, error::Locked}});
    };
    // The check is reserved before the password is looked at, so concurrent guesses cannot run more
    // checks than the limit allows.
    const auto attempt = NewAttemptId();
    if (!storage.ReserveSignInCheck(attempt, subjects, NowMicros(), Micros(config.lockoutWindowSeconds))) {
        return locked();
    }
    bool verified = false;
    std::optional<AccountRecord> account;
    try {
        account = storage.FindAccountByEmail(email);
        if (account) {
            verified = credentials.VerifyPassword(account->passwordHash, password);
        } else {
            credentials.VerifyDummy(password);
        }
    } catch (...) {
        storage.PassSignInCheck(attempt, "");
        throw;
    }
    if (!verified) {
        const auto lockedUntil = NowMicros() + Micros(config.lockoutDurationSeconds);
        if (storage.FailSignInCheck(attempt, subjects, lockedUntil)) {
            log.Info("lockout", {{"client", client}});
            return locked();
        }
        return AccountError(401, error::Unrecognised, "the address and password do not match an account",
                            {{error::DetailsMember, error::Unrecognised}});
    }
    storage.PassSignInCheck(attempt, subjects.front().name);
    return SignedIn(*account);
}

Response GameService::Register(const json& body, const std::string& client) {
    if (!authLimiter.Allow(client, std::chrono::steady_clock::now())) {
        return RateLimited();
    }
    const auto& userName = StringField(body, "userName");
    const auto& password = StringField(body, "password");
    const auto& displayName = StringField(body, "displayName");
    if (HasNul(userName) || !zeroin::protocol::IsEmailValid(userName)) {
        return AccountError(400, error::InvalidEmail, "the user name is not a valid e-mail address",
                            {{error::UserNameMember, error::InvalidDetail}});
    }
    if (CharacterCount(password) < config.limits.minPasswordChars) {
        return AccountError(400, error::PasswordTooShort,
                            "the password needs at least " + std::to_string(config.limits.minPasswordChars) +
                                " characters",
                            {{error::PasswordMember, error::TooShortDetail}});
    }
    if (password.size() > config.limits.maxPasswordBytes) {
        return AccountError(400, error::PasswordTooLong, "the password is too long",
                            {{error::PasswordMember, error::TooLongDetail}});
    }
    const auto nameLength = CharacterCount(displayName);
    if (nameLength == 0 || nameLength > config.limits.maxDisplayNameChars || HasNul(displayName)) {
        return AccountError(400, error::InvalidDisplayName,
                            "the display name needs 1 to " +
                                std::to_string(config.limits.maxDisplayNameChars) + " characters",
                            {{error::DisplayNameMember, error::InvalidDetail}});
    }
    const auto email = NormaliseEmail(userName);
    const auto taken = [] {
        return AccountError(409, error::Taken, "an account with this address exists",
                            {{error::UserNameMember, error::TakenDetail}});
    };
    if (storage.FindAccountByEmail(email)) {
        return taken();
    }
    const auto hash = credentials.HashPassword(password);
    const auto id = storage.CreateAccount(email, hash, displayName, NowMicros());
    if (!id) {
        return taken();
    }
    storage.PassSignInCheck(0, LockoutSubjectOf(email));
    return SignedIn(AccountRecord{*id, email, "", displayName, "", ""});
}

Response GameService::SignOut(const std::string& token) {
    // Forgotten after the database: a lookup that read the session before the deletion cannot put it
    // back (see SessionCache::Generation).
    const auto hash = Credentials::HashToken(token);
    storage.DeleteSession(hash, NowMicros());
    sessions.Forget(hash);
    return Json(200, json::object());
}

Response GameService::DeleteAccount(std::int64_t playerId) {
    storage.DeleteAccount(playerId, NowMicros());
    sessions.ForgetPlayer(playerId);
    for (const auto& board : AllBoards()) {
        board->Removed(playerId);
    }
    log.Info("account_deleted", {{"playerId", playerId}});
    return Json(200, {{"deleted", true}});
}

} // namespace zeroin::server
