#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zeroin::server::testing {

// A folder under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// A fresh database for one test: a SQLite file or a database created on the test cluster, alone or with
// the leaderboards in the tests' Redis under a key prefix of its own.
class TestDatabase {
public:
    enum class Kind { Sqlite, Postgres, PostgresRedis, SqliteRedis };
    explicit TestDatabase(Kind kind);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& Url() const { return url; }
    // Removes a PostgreSQL database while servers use it: their connections end and new ones fail.
    void Drop();
    // The cluster's address from the test script, or nothing when the tests run without it.
    static std::optional<std::string> ClusterUrl();
    // The tests' Redis ("HOST:PORT") from its script; throws when the tests run without it.
    static std::string RedisAddress();
    bool UsesRedis() const { return kind == Kind::PostgresRedis || kind == Kind::SqliteRedis; }
    // Where this database keeps its leaderboards in Redis (with UsesRedis()).
    const std::string& RedisKeyPrefix() const { return redisPrefix; }
    // What a server on this database needs besides --database: the Redis settings of a database that
    // uses Redis. Every ServerProcess started on the URL gets them.
    static std::vector<std::string> ServerArgsFor(const std::string& url);

private:
    Kind kind;
    std::string redisPrefix;
    TempDir dir;
    std::string url;
    std::string name;
};

struct Reply {
    int status = 0;
    std::string body;
    nlohmann::json json;
    std::string retryAfter;

    std::string ErrorCode() const;
};

// A keep-alive HTTP/1.1 client on loopback; reconnects when the server closed the connection.
class Client {
public:
    explicit Client(std::uint16_t port);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    Reply Post(const std::string& path, const std::string& body, const std::string& token = "");
    Reply Post(const std::string& path, const nlohmann::json& body, const std::string& token = "") {
        return Post(path, body.dump(), token);
    }
    Reply Get(const std::string& path);
    // Sends bytes as they are and reads one reply (for malformed HTTP).
    Reply Raw(const std::string& bytes);

private:
    Reply Send(const std::string& method, const std::string& path, const std::string& body,
               const std::string& token);
    struct Impl;
    Impl* impl;
};

// The real zeroin-server executable on a free loopback port, stopped by its own pid.
class ServerProcess {
public:
    // descriptorLimit: when not 0, the process may open at most this many descriptors.
    ServerProcess(const std::string& databaseUrl, std::vector<std::string> extraArgs = {},
                  int descriptorLimit = 0);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t Port() const { return port; }
    // SIGTERM, then the exit status (0 when it shut down cleanly).
    int Stop();
    void Signal(int signal);
    // Waits for the process to exit; its exit status as Stop() gives it.
    int Wait();
    pid_t Pid() const { return pid; }
    std::string LogText() const;

private:
    TempDir dir;
    pid_t pid = -1;
    std::uint16_t port = 0;
};

// A plain socket to the server, for what the HTTP client cannot do: bytes at any pace, from another
// loopback source address, watching for the server to close.
class RawConnection {
public:
    RawConnection(std::uint16_t port, const std::string& source = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    void Send(const std::string& bytes);
    // What the server sent until it closed the connection, or until the timeout passed.
    std::string ReadUntilClosed(double timeoutSeconds, bool* closed = nullptr);

private:
    int fd = -1;
};

// The game's account calls, returning the reply.
struct Account {
    std::string playerId;
    std::string token;
    std::string displayName;
};

std::string ServerBinary();
// "Sqlite", "Postgres", "PostgresRedis", "SqliteRedis": the kinds' names in parameterised tests.
std::string KindText(TestDatabase::Kind kind);
Reply Register(Client& client, const std::string& email, const std::string& password,
               const std::string& name);
Account MustRegister(Client& client, const std::string& email, const std::string& password = "correct horse",
                     const std::string& name = "Player");
Reply SignIn(Client& client, const std::string& email, const std::string& password);
Reply Event(Client& client, const std::string& token, const std::string& code,
            const nlohmann::json& attributes);
Reply Top(Client& client, const std::string& code, std::int64_t count);
Reply PlayerEntries(Client& client, const std::string& token, const std::vector<std::string>& codes);

// Runs zeroin-server with the arguments (an operator command) and returns what it printed.
std::string RunServerCommand(const std::vector<std::string>& args, int* exitStatus = nullptr);

} // namespace zeroin::server::testing
