#include "server/HttpServer.hpp"

#include "server/HttpSession.hpp"

#include <boost/asio/post.hpp>
#include <boost/beast/core/error.hpp>
#include <csignal>
#include <fstream>
#include <thread>
#include <vector>

namespace zeroin::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

// How long accepting pauses when the process is out of descriptors, and how often that is logged.
constexpr auto AcceptPause = 100ms;
constexpr auto AcceptErrorLogInterval = 10s;
// After the drain deadline, how long requests that had begun writing get to send their replies.
constexpr auto AnswerGrace = 500ms;

// Settings may hold fractions of a second: 0.25 becomes 250 ms in the clock's own ticks, and
// anything finer than a tick is cut off.
std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

// The hint of 1 tells Asio that a single thread runs each context; posting from other threads
// remains allowed. Contexts can't be moved, hence the pointers.
std::vector<std::unique_ptr<asio::io_context>> NetworkContexts(int threads) {
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    contexts.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        contexts.push_back(std::make_unique<asio::io_context>(1));
    }
    return contexts;
}

// Shortages that last until something is released, unlike errors that concern one incoming
// connection, such as a client that gave up early.
bool OutOfDescriptors(const beast::error_code& ec) {
    return ec == asio::error::no_descriptors || ec == boost::system::errc::too_many_files_open_in_system ||
           ec == asio::error::no_buffer_space || ec == asio::error::no_memory;
}

} // namespace

HttpServer::HttpServer(const ServerConfig& config, GameService& service, Metrics& metrics, Log& log,
                       WriteGate& gate)
    : config(config),
      service(service),
      metrics(metrics),
      log(log),
      gate(gate),
      connections(config.maxConnections, config.maxConnectionsPerClient),
      web(config),
      contexts(NetworkContexts(config.ioThreads)),
      workers(static_cast<std::size_t>(config.workerThreads)),
      control(asio::make_strand(*contexts.front())),
      acceptor(control),
      signals(control, SIGINT, SIGTERM, SIGHUP),
      timer(control) {
    if (!config.tlsCertificate.empty()) {
        tls = LoadTls();
    }
    const tcp::endpoint endpoint(asio::ip::make_address(config.listenAddress), config.port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
    port = acceptor.local_endpoint().port();
}

HttpServer::~HttpServer() {
    // Worker tasks use members of this object, so they must be finished before the members go.
    // After Run() the pool is already joined and this returns at once.
    workers.join();
}

// Leaves TLS 1.2 as the lowest version offered. A file that is missing or can't be parsed throws:
// out of the constructor at startup, but caught in ReloadTls() later.
std::shared_ptr<asio::ssl::context> HttpServer::LoadTls() const {
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
    context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                         asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                         asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
    context->use_certificate_chain_file(config.tlsCertificate);
    context->use_private_key_file(config.tlsPrivateKey, asio::ssl::context::pem);
    return context;
}

void HttpServer::ReloadTls() {
    if (!tls) {
        log.Info("sighup", {{"action", "nothing to reload without TLS"}});
        return;
    }
    try {
        // The new context is complete before it is assigned, so a throw leaves the old one in
        // place. Accept handlers run on the same strand as this, so the pointer needs no lock.
        tls = LoadTls();
        log.Info("tls_reloaded", {{"certificate", config.tlsCertificate}});
    } catch (const std::exception& e) {
        log.Error("tls_reload_failed", {{"what", e.what()}, {"action", "keeping the certificate in use"}});
    }
}

void HttpServer::Accept() {
    // Connections go to the network threads in turn.
    auto& home = *contexts[nextContext++ % contexts.size()];
    acceptor.async_accept(home, [this](beast::error_code ec, AcceptedSocket socket) {
        if (stopping) {
            return;
        }
        if (ec) {
            return OnAcceptError(ec);
        }
        beast::error_code ignored;
        const auto remote = socket.remote_endpoint(ignored);
        auto client = ignored ? std::string("unknown") : remote.address().to_string();
        auto ticket = connections.Admit(client);
        if (!ticket) {
            // Over the caps: the socket closes here, before any of its bytes are read.
            metrics.ConnectionRefused();
            return Accept();
        }
        socket.set_option(tcp::no_delay(true), ignored);
        StartSession(SessionContext{config, service, web, metrics, workers, gate}, std::move(ticket),
                     std::move(socket), std::move(client), tls);
        Accept();
    });
}

void HttpServer::OnAcceptError(const beast::error_code& ec) {
    // Out of descriptors, retrying at once would only spin: pause, and say so once in a while.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastAcceptErrorLog >= AcceptErrorLogInterval) {
        lastAcceptErrorLog = now;
        log.Error("accept", {{"what", ec.message()},
                             {"pauseMs", OutOfDescriptors(ec) ? AcceptPause.count() : 0},
                             {"note", "logged at most every 10 s"}});
    }
    // Other errors concern a single connection attempt, so the next accept can start without a
    // pause.
    if (!OutOfDescriptors(ec)) {
        return Accept();
    }
    timer.expires_after(AcceptPause);
    timer.async_wait([this](beast::error_code waited) {
        // Both checks count: cancelling gives an error, but a timer that had already expired when
        // the stop began still reports success.
        if (!waited && !stopping) {
            Accept();
        }
    });
}

void HttpServer::WaitForSignal() {
    // A wait delivers one signal, so it is started again after SIGHUP. After SIGTERM or SIGINT it
    // is not, as the stop is under way.
    signals.async_wait([this](beast::error_code ec, int signal) {
        if (ec) {
            return;
        }
        if (signal == SIGHUP) {
            ReloadTls();
            return WaitForSignal();
        }
        log.Info("stopping", {{"signal", signal}});
        BeginStop();
    });
}

// May be called from any thread, since the work is posted to the control strand. It returns
// without waiting for the drain; Run() returning marks the end.
void HttpServer::Stop() {
    asio::post(control, [this] { BeginStop(); });
}

void HttpServer::BeginStop() {
    if (stopping) {
        return;
    }
    // Set before anything is cancelled, so handlers that wake up because of it see the flag and
    // don't start a new accept. It also makes a second stop harmless, whether from a signal or
    // from Stop().
    stopping = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    signals.cancel(ignored);
    timer.cancel();
    connections.DrainAll();
    WatchDrain(std::chrono::steady_clock::now() + Seconds(config.drainSeconds));
}

// Until the deadline, running requests may finish and answer. At the deadline the write gate closes:
// a request that has not written by then never will (it is answered with an error, or not at all),
// and one that has gets a short grace to send its reply before the network threads stop.
void HttpServer::WatchDrain(std::chrono::steady_clock::time_point deadline) {
    const auto open = connections.Count();
    const auto now = std::chrono::steady_clock::now();
    if (open > 0 && now >= deadline && !gate.Closed()) {
        gate.Close();
        log.Error("drain_deadline", {{"openConnections", open}, {"writingRequests", gate.Running()}});
    }
    if (open == 0 || now >= deadline + AnswerGrace) {
        if (open > 0 && gate.Running() > 0) {
            // FIXME: a database slower than the grace leaves these requests committed but unanswered.
            log.Error("drain_grace_passed", {{"openConnections", open}, {"writingRequests", gate.Running()}});
        }
        // Nothing written from here on is answered: close the gate for the group commit's last flush.
        gate.Close();
        for (auto& networkContext : contexts) {
            networkContext->stop();
        }
        return;
    }
    timer.expires_after(20ms);
    timer.async_wait([this, deadline](beast::error_code) { WatchDrain(deadline); });
}

void HttpServer::Run() {
    // Starting these from the calling thread is fine because no context runs yet, so their
    // handlers wait for run() below.
    WaitForSignal();
    Accept();
    if (!config.portFile.empty()) {
        const auto temporary = config.portFile + ".tmp";
        {
            std::ofstream out(temporary);
            out << port << "\n";
        }
        // Written under another name and then renamed, so a reader waiting for the file finds the
        // complete port number, not an empty or half-written file. The socket has been listening
        // since the constructor.
        std::rename(temporary.c_str(), config.portFile.c_str());
    }
    log.Info("listening", {{"address", config.listenAddress}, {"port", port}, {"tls", tls != nullptr}});
    keepRunning.reserve(contexts.size());
    for (auto& networkContext : contexts) {
        // Without a guard, a context that has no connection yet would run out of work, and its
        // thread would leave run() at once.
        keepRunning.push_back(asio::make_work_guard(*networkContext));
    }
    std::vector<std::thread> threads;
    threads.reserve(contexts.size());
    for (std::size_t i = 1; i < contexts.size(); ++i) {
        threads.emplace_back([this, i] { contexts[i]->run(); });
    }
    // The calling thread serves the first context, which carries the control strand too, so the
    // loop above starts one thread fewer than there are contexts.
    contexts.front()->run();
    for (auto& thread : threads) {
        thread.join();
    }
    // Waits for requests still running past the drain deadline. They may hand over more writes, so
    // flushing comes after this.
    workers.join();
    // Writes still in the group commit are refused by the closed gate and answered (into the stopped
    // context) before the sessions go.
    service.FlushWrites();
}

} // namespace zeroin::server
