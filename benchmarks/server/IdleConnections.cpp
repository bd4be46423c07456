// Holds many idle keep-alive connections open to a server, then times new requests on fresh connections.
//   zeroin_idle_connections PORT [IDLE=2000] [REQUESTS=500]
// A connection that cannot be opened or is not answered ends the run with status 1 and says which one
// and why (the descriptor limit, or the server's connection caps, are the usual causes).
#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

beast::error_code Health(beast::tcp_stream& stream) {
    http::request<http::empty_body> request(http::verb::get, "/health", 11);
    request.set(http::field::host, "127.0.0.1");
    request.keep_alive(true);
    beast::error_code ec;
    http::write(stream, request, ec);
    if (ec) {
        return ec;
    }
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response, ec);
    if (!ec && response.result() != http::status::ok) {
        return http::error::bad_status;
    }
    return ec;
}

// Opens a connection and sends it one request; on failure, says what failed and returns nothing.
std::unique_ptr<beast::tcp_stream> Connect(asio::io_context& ioc, const tcp::endpoint& endpoint,
                                           const char* which, int index, int of) {
    auto stream = std::make_unique<beast::tcp_stream>(ioc);
    beast::error_code ec;
    stream->socket().connect(endpoint, ec);
    const char* step = "connect";
    if (!ec) {
        step = "GET /health";
        ec = Health(*stream);
    }
    if (ec) {
        std::fprintf(stderr, "zeroin_idle_connections: %s connection %d of %d: %s failed: %s\n", which,
                     index + 1, of, step, ec.message().c_str());
        return nullptr;
    }
    return stream;
}

bool ParseCount(const char* text, long low, long high, long& into) {
    char* end = nullptr;
    errno = 0;
    into = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && into >= low && into <= high;
}

} // namespace

int main(int argc, char** argv) {
    long port = 0;
    long idle = 2000;
    long requests = 500;
    if (argc < 2 || !ParseCount(argv[1], 1, 65535, port) ||
        (argc > 2 && !ParseCount(argv[2], 0, 10000000, idle)) ||
        (argc > 3 && !ParseCount(argv[3], 1, 10000000, requests))) {
        std::fprintf(stderr, "usage: %s PORT [IDLE] [REQUESTS]\n", argv[0]);
        return 2;
    }
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    asio::io_context ioc;
    const auto count = [](long n) { return static_cast<int>(n); };

    std::vector<std::unique_ptr<beast::tcp_stream>> held;
    for (int i = 0; i < count(idle); ++i) {
        // One request each, so every connection is an established keep-alive session on the server.
        auto stream = Connect(ioc, endpoint, "idle", i, count(idle));
        if (!stream) {
            std::fprintf(stderr, "zeroin_idle_connections: %zu idle connections were held\n", held.size());
            return 1;
        }
        held.push_back(std::move(stream));
    }

    std::vector<double> millis;
    for (int i = 0; i < count(requests); ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!Connect(ioc, endpoint, "timed", i, count(requests))) {
            return 1;
        }
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(millis.begin(), millis.end());
    const auto at = [&](double q) {
        return millis[static_cast<std::size_t>(q * static_cast<double>(millis.size() - 1))];
    };
    std::printf("idle connections held: %ld\nnew connections, one request each: %ld\n", idle, requests);
    std::printf("p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", at(0.5), at(0.99), millis.back());
    // All held connections must still be answered too.
    int alive = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (const auto ec = Health(*held[i])) {
            std::fprintf(stderr, "zeroin_idle_connections: held connection %zu was not answered again: %s\n",
                         i + 1, ec.message().c_str());
            continue;
        }
        ++alive;
    }
    std::printf("held connections still answered afterwards: %d of %zu\n", alive, held.size());
    return alive == count(idle) ? 0 : 1;
}
