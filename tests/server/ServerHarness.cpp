#include "ServerHarness.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <libpq-fe.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zeroin::server::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using json = nlohmann::json;

namespace {

// The generator is shared by the whole process, so the lock keeps two threads from drawing from it
// at once. The 64-bit value is written in hex, which suits file and database names alike.
std::string RandomName(const std::string& prefix) {
    static std::mt19937_64 generator{std::random_device{}()};
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::ostringstream out;
    out << prefix << std::hex << generator();
    return out.str();
}

// A file that is missing or cannot be opened reads as an empty string, which the URL and address
// readers below turn into an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Opens a connection for a single statement. Just statements that return no rows succeed: a SELECT
// gives PGRES_TUPLES_OK and would be thrown as a failure.
void PostgresExec(const std::string& url, const std::string& sql) {
    PGconn* connection = PQconnectdb(url.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection);
        PQfinish(connection);
        throw std::runtime_error("cannot reach the test PostgreSQL: " + message);
    }
    PGresult* result = PQexec(connection, sql.c_str());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied here because PQclear frees the text that libpq returned.
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(connection);
    if (!ok) {
        throw std::runtime_error("PostgreSQL: " + message);
    }
}

std::mutex serverArgsMutex;
std::map<std::string, std::vector<std::string>> serverArgs;

} // namespace

TempDir::TempDir() {
    path = std::filesystem::temp_directory_path() / RandomName("zeroin-test-");
    std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// An unset variable gives nullopt and leaves the decision to the caller, while an empty or
// unreadable file throws. Trailing newlines and spaces are cut, so a file holding just a newline
// counts as empty.
std::optional<std::string> TestDatabase::ClusterUrl() {
    const char* file = std::getenv("ZEROIN_TEST_POSTGRES_URL_FILE");
    if (!file) {
        return std::nullopt;
    }
    auto url = ReadFile(file);
    while (!url.empty() && (url.back() == '\n' || url.back() == ' ')) {
        url.pop_back();
    }
    if (url.empty()) {
        throw std::runtime_error(std::string("the test PostgreSQL cluster did not start (empty ") + file +
                                 ")");
    }
    return url;
}

std::string TestDatabase::RedisAddress() {
    // The Redis script keeps its state in redis/ beside the cluster's url file.
    const char* urlFile = std::getenv("ZEROIN_TEST_POSTGRES_URL_FILE");
    if (!urlFile) {
        throw std::runtime_error("ZEROIN_TEST_POSTGRES_URL_FILE is not set (run the tests through ctest)");
    }
    const auto file = (std::filesystem::path(urlFile).parent_path() / "redis" / "address").string();
    auto address = ReadFile(file);
    while (!address.empty() && (address.back() == '\n' || address.back() == ' ')) {
        address.pop_back();
    }
    if (address.empty()) {
        throw std::runtime_error(std::string("the tests' Redis did not start (empty ") + file + ")");
    }
    return address;
}

std::vector<std::string> TestDatabase::ServerArgsFor(const std::string& url) {
    const std::lock_guard lock(serverArgsMutex);
    const auto found = serverArgs.find(url);
    return found == serverArgs.end() ? std::vector<std::string>{} : found->second;
}

std::string KindText(TestDatabase::Kind kind) {
    switch (kind) {
    case TestDatabase::Kind::Sqlite:
        return "Sqlite";
    case TestDatabase::Kind::Postgres:
        return "Postgres";
    case TestDatabase::Kind::PostgresRedis:
        return "PostgresRedis";
    case TestDatabase::Kind::SqliteRedis:
        return "SqliteRedis";
    }
    return "";
}

TestDatabase::TestDatabase(Kind kind) : kind(kind) {
    if (kind == Kind::Sqlite || kind == Kind::SqliteRedis) {
        url = "sqlite:" + (dir.Path() / "zeroin.db").string();
    } else {
        const auto cluster = ClusterUrl();
        if (!cluster) {
            throw std::runtime_error(
                "ZEROIN_TEST_POSTGRES_URL_FILE is not set (run the tests through ctest)");
        }
        name = RandomName("zt_");
        PostgresExec(*cluster, "CREATE DATABASE " + name);
        // What follows the last slash is replaced, so a URL ending in "/postgres" ends in "/zt_1f"
        // instead. The cluster's URL must therefore have no slash after the database name.
        const auto slash = cluster->rfind('/');
        url = cluster->substr(0, slash + 1) + name;
    }
    // The prefix keeps databases that share one Redis apart. A PostgreSQL database "zt_1f" gives
    // "zt_1f:", while the SQLite kind has no name and draws a random "zs_" one.
    if (UsesRedis()) {
        redisPrefix = (name.empty() ? RandomName("zs_") : name) + ":";
        const std::lock_guard lock(serverArgsMutex);
        serverArgs[url] = {"--redis", RedisAddress(), "--redis-key-prefix", redisPrefix};
    }
}

// FORCE ends the connections that servers still hold, which would otherwise make the drop fail.
// Clearing the name makes a second call, or the destructor, skip the drop.
void TestDatabase::Drop() {
    if (kind != Kind::Sqlite && !name.empty()) {
        PostgresExec(*ClusterUrl(), "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        name.clear();
    }
}

TestDatabase::~TestDatabase() {
    {
        const std::lock_guard lock(serverArgsMutex);
        serverArgs.erase(url);
    }
    if (kind != Kind::Sqlite && !name.empty()) {
        // Errors are swallowed, since an exception leaving a destructor would end the test
        // program.
        try {
            PostgresExec(*ClusterUrl(), "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        } catch (...) {
        }
    }
}

// Looks for {"error":{"code":...}}. A body that is not JSON was parsed to a discarded value, which
// is no object, so it gives an empty string too. A code that is not a string makes get() throw.
std::string Reply::ErrorCode() const {
    if (json.is_object() && json.contains("error") && json["error"].is_object() &&
        json["error"].contains("code")) {
        return json["error"]["code"].get<std::string>();
    }
    return "";
}

// The io_context is declared before the stream because members are destroyed in reverse, and the
// socket needs its context until it is closed.
struct Client::Impl {
    std::uint16_t port;
    asio::io_context ioc;
    std::optional<beast::tcp_stream> stream;
    beast::flat_buffer buffer;

    // Bytes left in the buffer from an earlier connection would be read as the start of the next
    // reply, hence the clear.
    void Connect() {
        stream.emplace(ioc);
        stream->connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        buffer.clear();
    }
};

Client::Client(std::uint16_t port) : impl(new Impl{port, {}, {}, {}}) {}

Client::~Client() {
    delete impl;
}

// Reuses the open connection when there is one. If that fails, perhaps because the server closed
// it while idle, the request goes out once more on a new connection, and a second failure is
// thrown. A request whose reply was lost can thus reach the server twice.
Reply Client::Send(const std::string& method, const std::string& path, const std::string& body,
                   const std::string& token) {
    http::request<http::string_body> request(http::string_to_verb(method), path, 11);
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::content_type, "application/json");
    if (!token.empty()) {
        request.set(http::field::authorization, "Bearer " + token);
    }
    request.keep_alive(true);
    request.body() = body;
    request.prepare_payload();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (!impl->stream) {
                impl->Connect();
            }
            impl->stream->expires_after(std::chrono::seconds(60));
            http::write(*impl->stream, request);
            http::response_parser<http::string_body> parser;
            parser.body_limit(std::uint64_t{64} * 1024 * 1024);
            http::read(*impl->stream, impl->buffer, parser);
            auto response = parser.release();
            Reply reply;
            reply.status = static_cast<int>(response.result_int());
            reply.body = response.body();
            reply.json = json::parse(reply.body, nullptr, false);
            reply.retryAfter = std::string(response[http::field::retry_after]);
            // The server will close its side, so the next call must connect anew.
            if (!response.keep_alive()) {
                impl->stream.reset();
            }
            return reply;
        } catch (const boost::system::system_error&) {
            impl->stream.reset();
            if (attempt == 1) {
                throw;
            }
        }
    }
    throw std::logic_error("unreachable");
}

Reply Client::Post(const std::string& path, const std::string& body, const std::string& token) {
    return Send("POST", path, body, token);
}

Reply Client::Get(const std::string& path) {
    return Send("GET", path, "", "");
}

// Sends the bytes as they are, so malformed requests can be tested. It opens a new connection and
// drops it afterwards, so the next Send starts afresh; nothing is retried and retryAfter is not
// filled in.
Reply Client::Raw(const std::string& bytes) {
    impl->Connect();
    impl->stream->expires_after(std::chrono::seconds(30));
    asio::write(impl->stream->socket(), asio::buffer(bytes));
    http::response_parser<http::string_body> parser;
    http::read(*impl->stream, impl->buffer, parser);
    auto response = parser.release();
    impl->stream.reset();
    Reply reply;
    reply.status = static_cast<int>(response.result_int());
    reply.body = response.body();
    reply.json = json::parse(reply.body, nullptr, false);
    return reply;
}

std::string ServerBinary() {
    return ZEROIN_SERVER_BINARY;
}

ServerProcess::ServerProcess(const std::string& databaseUrl, std::vector<std::string> extraArgs,
                             int descriptorLimit) {
    const auto portFile = dir.Path() / "port";
    const auto logFile = dir.Path() / "server.log";
    std::vector<std::string> args = {
        ServerBinary(), "--port",    "0",           "--port-file", portFile.string(),
        "--database",   databaseUrl, "--auth-rate", "1000",        "--auth-burst",
        "1000"};
    const auto databaseArgs = TestDatabase::ServerArgsFor(databaseUrl);
    args.insert(args.end(), databaseArgs.begin(), databaseArgs.end());
    // Most tests rank bare scores; the tests of verified plays ask for the server's own default.
    if (std::none_of(extraArgs.begin(), extraArgs.end(),
                     [](const std::string& arg) { return arg.starts_with("--unverified-scores"); })) {
        args.insert(args.end(), {"--unverified-scores", "accept"});
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    pid = fork();
    if (pid == 0) {
        if (descriptorLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(descriptorLimit), static_cast<rlim_t>(descriptorLimit)};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(portFile)) {
            port = static_cast<std::uint16_t>(std::stoi(ReadFile(portFile)));
            return;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            throw std::runtime_error("zeroin-server exited at start: " + LogText());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    throw std::runtime_error("zeroin-server did not start listening within 60 s");
}

ServerProcess::~ServerProcess() {
    Stop();
}

// Returns the server's exit status, or -1 when it has already ended and been waited for, so the
// destructor may follow an explicit Stop. It waits without a time limit.
int ServerProcess::Stop() {
    if (pid <= 0) {
        return -1;
    }
    kill(pid, SIGTERM);
    return Wait();
}

void ServerProcess::Signal(int signal) {
    if (pid > 0) {
        kill(pid, signal);
    }
}

int ServerProcess::Wait() {
    if (pid <= 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Cleared so that a later call cannot signal an unrelated process given the same number.
    pid = -1;
    // A death by signal is mapped as shells do: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ServerProcess::LogText() const {
    return ReadFile(dir.Path() / "server.log");
}

// Binding to source first makes the server see that address as the peer; it must belong to this
// machine. The source port stays 0, so the system picks one.
RawConnection::RawConnection(std::uint16_t port, const std::string& source) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        // Read before close, which may change errno.
        const std::string reason = std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error("cannot connect from " + source + ": " + reason);
    }
}

RawConnection::~RawConnection() {
    ::close(fd);
}

// send may take fewer bytes than offered, so the rest goes out in further rounds. MSG_NOSIGNAL
// turns a closed peer into an error instead of a SIGPIPE that would kill the test program.
void RawConnection::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            throw std::runtime_error("send failed: " + std::string(std::strerror(errno)));
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Collects what arrives until the peer closes or the time is up; closed tells the two apart, and
// what was received is returned either way.
std::string RawConnection::ReadUntilClosed(double timeoutSeconds, bool* closed) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool ended = false;
    while (!ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) {
            break;
        }
        pollfd watch{fd, POLLIN, 0};
        if (::poll(&watch, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        char chunk[4096];
        const auto n = ::recv(fd, chunk, sizeof chunk, 0);
        // 0 is an orderly close and a negative value an error such as a reset; both count as
        // closed.
        if (n <= 0) {
            ended = true;
        } else {
            received.append(chunk, static_cast<std::size_t>(n));
        }
    }
    if (closed) {
        *closed = ended;
    }
    return received;
}

Reply Register(Client& client, const std::string& email, const std::string& password,
               const std::string& name) {
    // Inner pairs that start with a string make nlohmann::json build an object, not an array.
    return client.Post("/v1/register",
                       json{{"userName", email}, {"password", password}, {"displayName", name}});
}

Account MustRegister(Client& client, const std::string& email, const std::string& password,
                     const std::string& name) {
    const auto reply = Register(client, email, password, name);
    if (reply.status != 200) {
        throw std::runtime_error("registration of " + email + " failed: " + reply.body);
    }
    return Account{reply.json["playerId"].get<std::string>(), reply.json["authToken"].get<std::string>(),
                   reply.json["displayName"].get<std::string>()};
}

Reply SignIn(Client& client, const std::string& email, const std::string& password) {
    return client.Post("/v1/authenticate", json{{"userName", email}, {"password", password}});
}

Reply Event(Client& client, const std::string& token, const std::string& code, const json& attributes) {
    return client.Post("/v1/event", json{{"eventKey", code}, {"attributes", attributes}}, token);
}

Reply Top(Client& client, const std::string& code, std::int64_t count) {
    return client.Post("/v1/leaderboard/top", json{{"leaderboardShortCode", code}, {"entryCount", count}});
}

Reply PlayerEntries(Client& client, const std::string& token, const std::vector<std::string>& codes) {
    return client.Post("/v1/leaderboard/player", json{{"leaderboards", codes}}, token);
}

// Runs the binary to its end and returns stdout and stderr together. Writing to a file, unlike a
// pipe, cannot block the child when nobody reads. exitStatus is -1 after a death by signal and 127
// if execv failed.
std::string RunServerCommand(const std::vector<std::string>& args, int* exitStatus) {
    TempDir dir;
    const auto out = dir.Path() / "out";
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<std::string> all = {ServerBinary()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        argv.reserve(all.size() + 1);
        for (auto& arg : all) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (exitStatus) {
        *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return ReadFile(out);
}

} // namespace zeroin::server::testing
