#include "server/SqliteConnection.hpp"
#include "server/SqliteStorage.hpp"

namespace zeroin::server {

bool SqliteStorage::ReserveSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                                       std::int64_t now, std::int64_t window) {
    auto c = pool.Acquire();
    return InTransaction(*c, [&] {
        for (const auto& subject : subjects) {
            std::int64_t lockedUntil = 0;
            c->Query("SELECT locked_until FROM sign_in_locks WHERE subject = ?", {subject.name},
                     [&](sqlite3_stmt* s) { lockedUntil = sqlite3_column_int64(s, 0); });
            if (lockedUntil > now) {
                return false;
            }
            c->Run("DELETE FROM sign_in_checks WHERE subject = ? AND at <= ?", {subject.name, now - window});
            std::int64_t counted = 0;
            c->Query("SELECT COUNT(*) FROM sign_in_checks WHERE subject = ?", {subject.name},
                     [&](sqlite3_stmt* s) { counted = sqlite3_column_int64(s, 0); });
            if (counted >= subject.maxFailures) {
                return false;
            }
        }
        for (const auto& subject : subjects) {
            c->Run("INSERT INTO sign_in_checks(attempt, subject, at) VALUES(?, ?, ?)",
                   {attempt, subject.name, now});
        }
        return true;
    });
}

bool SqliteStorage::FailSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                                    std::int64_t lockedUntil) {
    auto c = pool.Acquire();
    return InTransaction(*c, [&] {
        c->Run("UPDATE sign_in_checks SET failed = 1 WHERE attempt = ?", {attempt});
        bool locked = false;
        for (const auto& subject : subjects) {
            std::int64_t failures = 0;
            c->Query("SELECT COUNT(*) FROM sign_in_checks WHERE subject = ? AND failed = 1", {subject.name},
                     [&](sqlite3_stmt* s) { failures = sqlite3_column_int64(s, 0); });
            if (failures >= subject.maxFailures) {
                c->Run("INSERT INTO sign_in_locks(subject, locked_until) VALUES(?, ?) "
                       "ON CONFLICT(subject) DO UPDATE SET locked_until = excluded.locked_until",
                       {subject.name, lockedUntil});
                c->Run("DELETE FROM sign_in_checks WHERE subject = ? AND failed = 1", {subject.name});
                locked = true;
            }
        }
        return locked;
    });
}

void SqliteStorage::PassSignInCheck(std::int64_t attempt, const std::string& clearSubject) {
    auto c = pool.Acquire();
    InTransaction(*c, [&] {
        c->Run("DELETE FROM sign_in_checks WHERE attempt = ?", {attempt});
        c->Run("DELETE FROM sign_in_checks WHERE subject = ? AND failed = 1", {clearSubject});
    });
}

void SqliteStorage::LiftLockout(const std::string& subject) {
    auto c = pool.Acquire();
    InTransaction(*c, [&] {
        c->Run("DELETE FROM sign_in_locks WHERE subject = ?", {subject});
        c->Run("DELETE FROM sign_in_checks WHERE subject = ?", {subject});
    });
}

} // namespace zeroin::server
