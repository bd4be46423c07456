// Holds many idle keep-alive connections open to a server, then times new requests on fresh connections.
//   zeroin_idle_connections PORT [IDLE=2000] [REQUESTS=500]
#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Makes one blocking round trip. These overloads of write and read throw on failure, and any
// complete response counts, whatever its status. The buffer can hold bytes read past the response,
// so it belongs to this one stream.
void Health(beast::tcp_stream& stream, beast::flat_buffer& buffer) {
    http::request<http::empty_body> request(http::verb::get, "/health", 11);
    request.set(http::field::host, "127.0.0.1");
    request.keep_alive(true);
    http::write(stream, request);
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PORT [IDLE] [REQUESTS]\n", argv[0]);
        return 2;
    }
    const auto port = static_cast<unsigned short>(std::stoi(argv[1]));
    const int idle = argc > 2 ? std::stoi(argv[2]) : 2000;
    const int requests = argc > 3 ? std::stoi(argv[3]) : 500;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    asio::io_context ioc;

    // Owning the streams here keeps their sockets open until main returns. They are declared after
    // the io_context, so they are destroyed before it.
    std::vector<std::unique_ptr<beast::tcp_stream>> held;
    for (int i = 0; i < idle; ++i) {
        auto stream = std::make_unique<beast::tcp_stream>(ioc);
        stream->connect(endpoint);
        beast::flat_buffer buffer;
        // One request each, so every connection is an established keep-alive session on the server.
        Health(*stream, buffer);
        held.push_back(std::move(stream));
    }

    std::vector<double> millis;
    for (int i = 0; i < requests; ++i) {
        // The clock starts before the connect, so a sample covers connecting, the request and its
        // response. The stream closes at the end of the pass.
        const auto start = std::chrono::steady_clock::now();
        beast::tcp_stream stream(ioc);
        stream.connect(endpoint);
        beast::flat_buffer buffer;
        Health(stream, buffer);
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(millis.begin(), millis.end());
    // Picks a sample by truncated index: with 500 samples, 0.5 gives 249 (from 249.5) and 0.99
    // gives 494 (from 494.01). The samples must already be sorted.
    const auto at = [&](double q) {
        return millis[static_cast<std::size_t>(q * static_cast<double>(millis.size() - 1))];
    };
    std::printf("idle connections held: %d\nnew connections, one request each: %d\n", idle, requests);
    std::printf("p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", at(0.5), at(0.99), millis.back());
    // All held connections must still be answered too.
    int alive = 0;
    // Health throws if a connection fails, so the count is printed once the whole list has
    // answered.
    for (auto& stream : held) {
        beast::flat_buffer buffer;
        Health(*stream, buffer);
        ++alive;
    }
    std::printf("held connections still answered afterwards: %d\n", alive);
    return 0;
}
