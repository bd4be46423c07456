#pragma once

#include "server/Config.hpp"
#include "server/GameService.hpp"
#include "server/Log.hpp"
#include "server/Metrics.hpp"
#include "server/WebFront.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstdint>
#include <memory>
#include <optional>

namespace zeroin::server {

// Asynchronous HTTP/1.1 (and HTTPS when a certificate is configured): a few network threads hold every
// connection, and a worker pool runs the requests, so slow or idle clients never tie up a thread.
class HttpServer {
public:
    HttpServer(const ServerConfig& config, GameService& service, Metrics& metrics, Log& log);
    ~HttpServer();

    std::uint16_t Port() const { return port; }
    // Serves until Stop() or SIGTERM/SIGINT; requests already running finish before it returns.
    void Run();
    void Stop();

private:
    void Accept();

    const ServerConfig& config;
    GameService& service;
    Metrics& metrics;
    Log& log;
    WebFront web;
    boost::asio::io_context ioc;
    boost::asio::thread_pool workers;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::signal_set signals;
    std::optional<boost::asio::ssl::context> tls;
    std::uint16_t port = 0;
};

} // namespace zeroin::server
