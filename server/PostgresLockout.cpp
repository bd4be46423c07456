#include "server/PostgresConnection.hpp"
#include "server/PostgresStorage.hpp"

#include <algorithm>

namespace zeroin::server {

namespace {

// Serialises the lockout steps of each subject across every process; taken in one order, so two
// transactions that share subjects cannot deadlock.
void LockSubjects(PostgresConnection& c, const std::vector<SignInSubject>& subjects) {
    std::vector<std::string> names;
    names.reserve(subjects.size());
    for (const auto& subject : subjects) {
        names.push_back(subject.name);
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        c.Query("SELECT pg_advisory_xact_lock(7265003, hashtext($1))", {name});
    }
}

} // namespace

bool PostgresStorage::ReserveSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                                         std::int64_t now, std::int64_t window) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        return c.InTransaction([&] {
            LockSubjects(c, subjects);
            for (const auto& subject : subjects) {
                const auto lock =
                    c.Query("SELECT locked_until FROM sign_in_locks WHERE subject = $1", {subject.name});
                if (lock.Rows() > 0 && lock.Int(0, 0) > now) {
                    return false;
                }
                c.Query("DELETE FROM sign_in_checks WHERE subject = $1 AND at <= $2",
                        {subject.name, S(now - window)});
                const auto counted =
                    c.Query("SELECT COUNT(*) FROM sign_in_checks WHERE subject = $1", {subject.name})
                        .Int(0, 0);
                if (counted >= subject.maxFailures) {
                    return false;
                }
            }
            for (const auto& subject : subjects) {
                c.Query("INSERT INTO sign_in_checks(attempt, subject, at) VALUES($1, $2, $3)",
                        {S(attempt), subject.name, S(now)});
            }
            return true;
        });
    });
}

bool PostgresStorage::FailSignInCheck(std::int64_t attempt, const std::vector<SignInSubject>& subjects,
                                      std::int64_t lockedUntil) {
    return WithConnection(pool, [&](PostgresConnection& c) {
        return c.InTransaction([&] {
            LockSubjects(c, subjects);
            c.Query("UPDATE sign_in_checks SET failed = 1 WHERE attempt = $1", {S(attempt)});
            bool locked = false;
            for (const auto& subject : subjects) {
                const auto failures =
                    c.Query("SELECT COUNT(*) FROM sign_in_checks WHERE subject = $1 AND failed = 1",
                            {subject.name})
                        .Int(0, 0);
                if (failures >= subject.maxFailures) {
                    c.Query("INSERT INTO sign_in_locks(subject, locked_until) VALUES($1, $2) "
                            "ON CONFLICT(subject) DO UPDATE SET locked_until = excluded.locked_until",
                            {subject.name, S(lockedUntil)});
                    c.Query("DELETE FROM sign_in_checks WHERE subject = $1 AND failed = 1", {subject.name});
                    locked = true;
                }
            }
            return locked;
        });
    });
}

void PostgresStorage::PassSignInCheck(std::int64_t attempt, const std::string& clearSubject) {
    WithConnection(pool, [&](PostgresConnection& c) {
        c.InTransaction([&] {
            LockSubjects(c, {SignInSubject{clearSubject, 0}});
            c.Query("DELETE FROM sign_in_checks WHERE attempt = $1", {S(attempt)});
            c.Query("DELETE FROM sign_in_checks WHERE subject = $1 AND failed = 1", {clearSubject});
        });
    });
}

void PostgresStorage::LiftLockout(const std::string& subject) {
    WithConnection(pool, [&](PostgresConnection& c) {
        c.InTransaction([&] {
            LockSubjects(c, {SignInSubject{subject, 0}});
            c.Query("DELETE FROM sign_in_locks WHERE subject = $1", {subject});
            c.Query("DELETE FROM sign_in_checks WHERE subject = $1", {subject});
        });
    });
}

} // namespace zeroin::server
