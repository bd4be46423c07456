#pragma once

#include "server/ConnectionPool.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zeroin::server {

// One reply of Redis: nil, a whole number, a text (a bulk or status string) or an array of replies.
struct RedisValue {
    enum class Type { Nil, Integer, Text, Array };
    Type type = Type::Nil;
    std::int64_t integer = 0;
    std::string text;
    std::vector<RedisValue> items;
};

class RedisConnection;

// Commands to one Redis server ("HOST:PORT"), from any thread: a connection per caller at a time, opened
// on demand. A command fails with StorageError when Redis cannot be reached, answers an error, or takes
// longer than the timeout; its connection is then closed, and the next command opens a fresh one.
class RedisClient {
public:
    RedisClient(const std::string& address, double timeoutSeconds = 1.0);
    ~RedisClient();
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    // Every argument travels as a binary-safe string, never inside a command text.
    RedisValue Command(const std::vector<std::string>& args);

private:
    std::string host;
    int port = 0;
    double timeoutSeconds;
    ConnectionPool<RedisConnection> pool;
};

// Splits "HOST:PORT" (an IPv6 host in brackets); throws std::invalid_argument when it is not one.
std::pair<std::string, int> ParseRedisAddress(const std::string& address);

} // namespace zeroin::server
