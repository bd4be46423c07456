#pragma once

#include "server/Config.hpp"
#include "server/ConnectionRegistry.hpp"
#include "server/GameService.hpp"
#include "server/Metrics.hpp"
#include "server/WebFront.hpp"
#include "server/WriteGate.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <memory>
#include <string>

namespace zeroin::server {

// What every connection shares.
struct SessionContext {
    const ServerConfig& config;
    GameService& service;
    const WebFront& web;
    Metrics& metrics;
    boost::asio::thread_pool& workers;
    WriteGate& gate;
};

// An accepted socket, bound to the network thread's I/O context that will run its connection.
using AcceptedSocket =
    boost::asio::basic_stream_socket<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;

// Serves one connection, over TLS when tls is set, until it closes; the ticket holds its place in the
// registry and lets a drain reach it.
void StartSession(const SessionContext& context, std::unique_ptr<ConnectionRegistry::Ticket> ticket,
                  AcceptedSocket socket, std::string client,
                  const std::shared_ptr<boost::asio::ssl::context>& tls);

} // namespace zeroin::server
