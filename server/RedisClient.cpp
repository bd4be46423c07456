/*
 * Runs Redis commands over pooled hiredis connections and turns each reply into a value that owns
 * its data. A command borrows a connection, sends its arguments with explicit lengths, converts
 * the reply and frees it. Failures surface as StorageError, and a connection that lost step with
 * the server is discarded.
 */
#include "server/RedisClient.hpp"

#include "server/Storage.hpp"

#include <charconv>
#include <cmath>
#include <hiredis/hiredis.h>
#include <stdexcept>

namespace zeroin::server {

namespace {

// Splits seconds into whole seconds and microseconds: 1.25 becomes 1 and 250000.
timeval Timeval(double seconds) {
    const auto whole = std::floor(seconds);
    return timeval{static_cast<time_t>(whole), static_cast<suseconds_t>((seconds - whole) * 1e6)};
}

// Copies the reply, nested arrays included, so the result outlives freeReplyObject. Nil and the
// types not listed come out as Nil.
RedisValue Convert(const redisReply& reply) {
    RedisValue value;
    switch (reply.type) {
    case REDIS_REPLY_INTEGER:
        value.type = RedisValue::Type::Integer;
        value.integer = reply.integer;
        break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
        value.type = RedisValue::Type::Text;
        // Uses the given length, because a Redis string may contain zero bytes.
        value.text.assign(reply.str, reply.len);
        break;
    case REDIS_REPLY_ARRAY:
        value.type = RedisValue::Type::Array;
        value.items.reserve(reply.elements);
        for (std::size_t i = 0; i < reply.elements; ++i) {
            value.items.push_back(Convert(*reply.element[i]));
        }
        break;
    default:
        break;
    }
    return value;
}

} // namespace

// Owns one hiredis context, which the destructor frees; a copy would free it twice. A context is
// not thread-safe, so one caller uses it at a time.
class RedisConnection {
public:
    RedisConnection(const std::string& host, int port, double timeoutSeconds)
        : context(redisConnectWithTimeout(host.c_str(), port, Timeval(timeoutSeconds))) {
        if (context == nullptr) {
            throw StorageError("cannot connect to Redis: out of memory");
        }
        if (context->err != 0) {
            // Copied first, as errstr lives inside the context freed next.
            const std::string message = context->errstr;
            redisFree(context);
            throw StorageError("cannot connect to Redis at " + host + ":" + std::to_string(port) + ": " +
                               message);
        }
        // The connect timeout does not cover later commands; this sets theirs.
        redisSetTimeout(context, Timeval(timeoutSeconds));
    }
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;
    ~RedisConnection() { redisFree(context); }

    RedisValue Command(const std::vector<std::string>& args) {
        std::vector<const char*> pointers;
        std::vector<std::size_t> lengths;
        pointers.reserve(args.size());
        lengths.reserve(args.size());
        for (const auto& arg : args) {
            pointers.push_back(arg.data());
            lengths.push_back(arg.size());
        }
        auto* reply = static_cast<redisReply*>(
            redisCommandArgv(context, static_cast<int>(args.size()), pointers.data(), lengths.data()));
        if (reply == nullptr) {
            broken = true;
            throw StorageError(std::string("Redis: ") + (context->err != 0 ? context->errstr : "no reply"));
        }
        // An error reply was read completely, so the connection stays usable and is not marked as
        // broken.
        if (reply->type == REDIS_REPLY_ERROR) {
            const std::string message(reply->str, reply->len);
            freeReplyObject(reply);
            throw StorageError("Redis: " + message);
        }
        auto value = Convert(*reply);
        freeReplyObject(reply);
        return value;
    }

    // After a timeout or a lost connection the stream is out of step: the connection is not reused.
    bool Broken() const { return broken || context->err != 0; }

private:
    redisContext* context;
    bool broken = false;
};

// Splits at the last colon, so those inside a bracketed IPv6 host stay with the host. The port
// must be digits to the very end: "6379x" is refused.
std::pair<std::string, int> ParseRedisAddress(const std::string& address) {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) {
        throw std::invalid_argument("a Redis address is HOST:PORT, not \"" + address + "\"");
    }
    auto host = address.substr(0, colon);
    if (host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    int port = 0;
    const auto* end = address.data() + address.size();
    const auto [rest, error] = std::from_chars(address.data() + colon + 1, end, port);
    if (error != std::errc{} || rest != end || port < 1 || port > 65535) {
        throw std::invalid_argument("a Redis address is HOST:PORT with a port from 1 to 65535, not \"" +
                                    address + "\"");
    }
    return {host, port};
}

// The pool's function reads host and port when it opens a connection, so the body may fill them in
// afterwards. It holds this, so the client must stay where it is.
RedisClient::RedisClient(const std::string& address, double timeoutSeconds)
    : timeoutSeconds(timeoutSeconds),
      pool([this] { return std::make_unique<RedisConnection>(host, port, this->timeoutSeconds); }) {
    std::tie(host, port) = ParseRedisAddress(address);
}

// Defined here because destroying the pool needs the complete RedisConnection, which the header
// only declares.
RedisClient::~RedisClient() = default;

RedisValue RedisClient::Command(const std::vector<std::string>& args) {
    auto lease = pool.Acquire();
    try {
        return lease->Command(args);
    } catch (...) {
        // Only a broken connection is dropped; after an error reply it can serve the next command.
        if (lease->Broken()) {
            lease.Discard();
        }
        throw;
    }
}

} // namespace zeroin::server
