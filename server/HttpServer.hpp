#pragma once

#include "server/Config.hpp"
#include "server/ConnectionRegistry.hpp"
#include "server/GameService.hpp"
#include "server/Log.hpp"
#include "server/Metrics.hpp"
#include "server/WebFront.hpp"
#include "server/WriteGate.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace zeroin::server {

// Asynchronous HTTP/1.1 (and HTTPS when a certificate is configured): a few network threads hold every
// connection, and a worker pool runs the requests, so slow or idle clients never tie up a thread. Each
// network thread runs an I/O context of its own and each connection lives on one of them, so a
// connection's handlers never need a strand or the scheduler's lock against another network thread.
class HttpServer {
public:
    // Writes pass the gate until the drain deadline closes it (see WriteGate).
    HttpServer(const ServerConfig& config, GameService& service, Metrics& metrics, Log& log, WriteGate& gate);
    ~HttpServer();

    std::uint16_t Port() const { return port; }
    // Serves until Stop() or SIGTERM/SIGINT, then drains: no new connections, running requests answer
    // (within the drain deadline), idle connections close. A request cut off by the deadline writes
    // nothing.
    void Run();
    void Stop();

private:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    // Everything below runs on the control strand: the acceptor, the signals and the drain.
    void Accept();
    void OnAcceptError(const boost::system::error_code& ec);
    void WaitForSignal();
    void BeginStop();
    void WatchDrain(std::chrono::steady_clock::time_point deadline);
    void ReloadTls();
    std::shared_ptr<boost::asio::ssl::context> LoadTls() const;

    const ServerConfig& config;
    GameService& service;
    Metrics& metrics;
    Log& log;
    WriteGate& gate;
    // Before the I/O contexts: sessions still queued in them when the drain deadline passes leave the
    // registry as the contexts are destroyed.
    ConnectionRegistry connections;
    WebFront web;
    // One a network thread; the first also runs the control strand.
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts;
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> keepRunning;
    std::size_t nextContext = 0;
    boost::asio::thread_pool workers;
    Strand control;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::signal_set signals;
    boost::asio::steady_timer timer;
    std::shared_ptr<boost::asio::ssl::context> tls;
    std::chrono::steady_clock::time_point lastAcceptErrorLog{};
    bool stopping = false;
    std::uint16_t port = 0;
};

} // namespace zeroin::server
