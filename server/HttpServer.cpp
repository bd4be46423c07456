/*
 * Accepts connections, reads HTTP/1.1 requests from them with or without TLS, has them answered
 * and writes the replies. HttpServer's accept handler runs on a control strand and deals sockets
 * out to the network contexts; from then on a Session's reads, writes and flags stay on its own
 * context's thread, which is why they carry no locks. A Session loops from reading a header
 * through the body, dispatch and reply to waiting for the next request, and it lives as long as
 * some pending handler holds a shared_ptr to it. Answers made on a worker or on the group commit's
 * thread are posted back to that context before the session is touched. Stopping closes the
 * acceptor, asks the sessions to drain and polls their count until it is zero or the deadline
 * passes.
 */
#include "server/HttpServer.hpp"

#include "protocol/ErrorCodes.hpp"
#include "server/ResponseHead.hpp"

#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <csignal>
#include <fstream>
#include <thread>
#include <vector>

namespace zeroin::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
// A connection's stream on its network thread's own context: no strand, no type-erased executor.
using PlainStream = beast::basic_stream<tcp, asio::io_context::executor_type>;
using SecureStream = beast::ssl_stream<PlainStream>;

namespace {

// How long accepting pauses when the process is out of descriptors, and how often that is logged.
constexpr auto AcceptPause = 100ms;
// The text logged in OnAcceptError names these 10 seconds too, so change both together.
constexpr auto AcceptErrorLogInterval = 10s;
// The most a connection keeps of a request body's room for its next request.
constexpr std::size_t KeptRoomBytes = 4096;

// Copied into each session, but its members are references to things the server owns or was given,
// so those must outlive the sessions.
struct SessionContext {
    const ServerConfig& config;
    GameService& service;
    const WebFront& web;
    Metrics& metrics;
    asio::thread_pool& workers;
};

// The body has the shape {"error":{"code":...,"message":...}}. Going through the JSON library
// escapes quotes and control characters in the message.
std::string ErrorBody(std::string_view code, const std::string& message) {
    return nlohmann::json{{"error", {{"code", std::string(code)}, {"message", message}}}}.dump();
}

// Settings may hold fractions of a second: 0.25 becomes 250 ms in the clock's own ticks, and
// anything finer than a tick is cut off.
std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

// Only "chunked" alone is a transfer coding the server can frame a body by; anything else (gzip, or
// chunked under another coding) could make the body be read as the next request.
bool AcceptableTransferCoding(const http::request_parser<http::string_body>::value_type& header) {
    // The field may be repeated, so its values are joined before counting. Two fields "gzip" and
    // "chunked" give "gzip,chunked,", which counts 2 codings and is refused, while a lone
    // "chunked" counts 1 and passes. Without the field the body is framed by other means, and the
    // header is accepted.
    const auto [first, last] = header.equal_range(http::field::transfer_encoding);
    if (first == last) {
        return true;
    }
    std::string combined;
    for (auto it = first; it != last; ++it) {
        combined += std::string(it->value()) + ",";
    }
    int codings = 0;
    bool chunked = false;
    for (const auto& coding : http::token_list(combined)) {
        ++codings;
        chunked = beast::iequals(coding, "chunked");
    }
    return codings == 1 && chunked;
}

// Every asynchronous step captures a shared_ptr to the session, so starting no further step is
// what ends it: the last handler lets go, and the destructor closes the socket and gives up the
// ticket. The busy flag marks a request being answered or an interim reply being written, and
// draining marks that the connection must not wait for another request.
template <typename Stream>
class Session : public Drainable, public std::enable_shared_from_this<Session<Stream>> {
public:
    static constexpr bool Secure = std::is_same_v<Stream, SecureStream>;

    // The trailing arguments build the stream: the socket alone for a plain one, the socket and
    // the TLS context for a secure one. The keepAlive parameter is that context's owner, unrelated
    // to the member flag of the same name.
    template <typename... StreamArgs>
    Session(SessionContext context, std::unique_ptr<ConnectionRegistry::Ticket> ticket,
            std::shared_ptr<void> keepAlive, std::string client, StreamArgs&&... args)
        : context(context),
          ticket(std::move(ticket)),
          tlsContext(std::move(keepAlive)),
          client(std::move(client)),
          stream(std::forward<StreamArgs>(args)...) {
        context.metrics.ConnectionOpened();
    }
    ~Session() override { context.metrics.ConnectionClosed(); }

    // The connection's first steps run on its own network thread, as all its later ones do.
    void Start() {
        // This can't move into the constructor: weak_from_this() yields an empty pointer until
        // make_shared has finished building the object.
        ticket->Attach(this->weak_from_this());
        asio::dispatch(stream.get_executor(), [self = this->shared_from_this()] { self->Open(); });
    }

    void Open() {
        if constexpr (Secure) {
            // The handshake gets a deadline of its own, so a client that connects and stays silent
            // is dropped. When it fails, the handler simply returns, and releasing its pointer
            // ends the session.
            Expire(context.config.readTimeoutSeconds);
            stream.async_handshake(asio::ssl::stream_base::server,
                                   [self = this->shared_from_this()](beast::error_code ec) {
                                       if (!ec) {
                                           self->ReadHeader();
                                       }
                                   });
        } else {
            ReadHeader();
        }
    }

    void Drain() override {
        // The caller is on another strand, while draining and busy belong to this connection's
        // thread, so the check is posted there instead of being made here.
        asio::post(stream.get_executor(), [self = this->shared_from_this()] {
            self->draining = true;
            if (!self->busy) {
                // Cancelling makes the pending read or handshake complete with an error, which
                // leads to the session's end. A busy session is left alone, because Send() and the
                // handlers after it look at draining themselves.
                beast::get_lowest_layer(self->stream).cancel();
            }
        });
    }

private:
    void Expire(double seconds) { beast::get_lowest_layer(stream).expires_after(Seconds(seconds)); }

    // Between requests the connection may idle for the keep-alive time; once a request's first byte is
    // in, the rest of it must arrive within the (much shorter) read deadline.
    void AwaitNextRequest() {
        if (draining) {
            return Close();
        }
        // A client may send its next request without waiting for the reply, so those bytes can
        // already be in the buffer. Waiting on the socket then could stall until the idle timeout,
        // although a request is at hand.
        if (buffer.size() > 0) {
            return ReadHeader();
        }
        Expire(context.config.idleTimeoutSeconds);
        stream.async_read_some(buffer.prepare(4096),
                               [self = this->shared_from_this()](beast::error_code ec, std::size_t bytes) {
                                   if (ec) {
                                       return self->Close();
                                   }
                                   self->buffer.commit(bytes);
                                   self->ReadHeader();
                               });
    }

    void ReadHeader() {
        // A parser serves one message, so each request gets a new one. Its body string is
        // move-constructed from spareBody, which brings along the memory of an earlier body.
        parser.emplace(std::piecewise_construct, std::forward_as_tuple(std::move(spareBody)));
        parser->header_limit(16 * 1024);
        parser->body_limit(context.config.limits.maxBodyBytes);
        // This deadline covers the header and the body together, since ReadBody() sets none. A
        // client that trickles its body does not gain time with each byte.
        Expire(context.config.readTimeoutSeconds);
        http::async_read_header(
            stream, buffer, *parser,
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (ec) {
            return OnReadError(ec);
        }
        const auto& header = parser->get();
        if (!AcceptableTransferCoding(header)) {
            // The connection can't be kept here: the body's end is unknown, so whatever follows in
            // the stream could not be told apart from a new request.
            return Reply(400,
                         ErrorBody(protocol::error::BadHttp, "the only transfer coding accepted is chunked"),
                         false);
        }
        if (beast::iequals(header[http::field::expect], "100-continue")) {
            // Answer the client's wait at once instead of letting it time out before sending the body.
            auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            // Marked busy so that a drain does not cut off the interim reply halfway. Such a drain
            // cancels nothing, which is why the handler has to check draining before it goes on to
            // the body.
            busy = true;
            http::async_write(stream, *interim,
                              [self = this->shared_from_this(), interim](beast::error_code wec, std::size_t) {
                                  self->busy = false;
                                  if (wec || self->draining) {
                                      return self->Close();
                                  }
                                  self->ReadBody();
                              });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(stream, buffer, *parser,
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) {
                                 return self->OnReadError(ec);
                             }
                             self->Dispatch();
                         });
    }

    void OnReadError(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            // Closing is needed because the rest of the body is still unread and would otherwise
            // be parsed as the next request's header.
            return Reply(413,
                         ErrorBody(protocol::error::BodyTooLarge,
                                   "the body is larger than " +
                                       std::to_string(context.config.limits.maxBodyBytes) + " bytes"),
                         false);
        }
        if (ec == http::error::header_limit) {
            return Reply(
                431, ErrorBody(protocol::error::HeadersTooLarge, "the request headers are too large"), false);
        }
        // Tells parse errors, which deserve a 400, from the ends of a connection. Two codes of the
        // same category are left out because the peer has stopped sending: end_of_stream between
        // messages and partial_message within one. Those, like timeouts and cancelled reads, just
        // close.
        if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message) {
            return Reply(400, ErrorBody(protocol::error::BadHttp, "the request is not valid HTTP/1.1"),
                         false);
        }
        Close();
    }

    void Dispatch() {
        auto message = parser->release();
        keepAlive = message.keep_alive();
        // Assigned, not built anew: the strings keep their room from the connection's earlier requests.
        auto& request = incoming;
        const auto method = message.method_string();
        request.method.assign(method.data(), method.size());
        const auto target = message.target();
        // Cuts off the query. For "/a?b=1" find() gives 2 and the path is "/a"; without a '?' it
        // gives npos, the largest value, so min() picks the whole length.
        request.path.assign(target.data(), std::min(target.find('?'), target.size()));
        // The previous body's room goes to the next request's parser.
        std::swap(request.body, message.body());
        spareBody = std::move(message.body());
        // Clearing keeps the capacity but drops the old text. The parser appends to the string it
        // is given, so leftover text would end up in front of the next body.
        spareBody.clear();
        const auto authorization = message[http::field::authorization];
        request.authorization.assign(authorization.data(), authorization.size());
        request.clientAddress = client;
        if (context.config.trustProxy) {
            const auto forwarded = std::string(message["X-Forwarded-For"]);
            if (!forwarded.empty()) {
                // Takes the last entry, the one added by the proxy nearest to this server; the
                // entries before it may have come from the client itself. With "a, b" the comma is
                // at 1, the rest is " b", and stripping the space leaves "b".
                const auto comma = forwarded.rfind(',');
                auto last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
                last.erase(0, last.find_first_not_of(' '));
                request.clientAddress = last;
            }
        }
        head = message.method() == http::verb::head;
        // Set before the request leaves this thread, so a drain during the work lets the answer go
        // out instead of cancelling.
        busy = true;
        auto origin = std::string(message[http::field::origin]);
        auto encodings = std::string(message[http::field::accept_encoding]);
        const auto& web = context.web;
        // What memory answers is answered here, on the network thread: only blocking work takes the
        // hop to a worker and back.
        if (!web.MayHandle({request.method, request.path, origin, encodings})) {
            // The reply may come from the group commit's thread: it goes back to this connection's
            // thread, and when it is made here it is sent at once.
            const auto reply = [self = this->shared_from_this(), origin](Response response) {
                self->context.web.AllowOrigin(origin, response);
                asio::dispatch(self->stream.get_executor(), [self, response = std::move(response)]() mutable {
                    self->Send(std::move(response));
                });
            };
            // True means reply has been or will be called, so returning here keeps it to one
            // answer per request. Until it returns false, incoming must stay whole, and it is
            // moved to a worker only after that.
            if (context.service.HandleWithoutBlocking(request, reply)) {
                return;
            }
        }
        // Sockets stay untouched on the worker; the reply goes back to this connection's thread. The
        // request moves there whole: blocking requests give up the kept room rather than copy a body.
        asio::post(context.workers, [self = this->shared_from_this(), request = std::move(incoming),
                                     origin = std::move(origin), encodings = std::move(encodings)] {
            const auto& web = self->context.web;
            auto file = web.Handle({request.method, request.path, origin, encodings});
            auto response = file ? std::move(*file) : self->context.service.Handle(request);
            web.AllowOrigin(origin, response);
            asio::post(self->stream.get_executor(),
                       [self, response = std::move(response)]() mutable { self->Send(std::move(response)); });
        });
    }

    void Reply(int status, std::string body, bool keep) {
        Response response;
        response.status = status;
        response.body = std::move(body);
        keepAlive = keep;
        Send(std::move(response));
    }

    // The header block goes into this connection's one buffer and out beside the body, in one write.
    void Send(Response response) {
        busy = true;
        // Decided once and captured by the write's handler, so the header block and what happens
        // afterwards agree even if a drain arrives during the write. In that case
        // AwaitNextRequest() sees the flag and closes.
        const bool closes = !keepAlive || draining;
        sending = std::move(response);
        WriteResponseHead(sendingHead, sending, closes);
        // These buffers only point at the two strings, which is why both are members: they must
        // stay unchanged until the write completes. A HEAD reply sends an empty second buffer,
        // though the header block is still written from the full response.
        const std::array<asio::const_buffer, 2> bytes = {
            asio::buffer(sendingHead), head ? asio::const_buffer() : asio::buffer(sending.body)};
        Expire(context.config.readTimeoutSeconds);
        asio::async_write(stream, bytes,
                          [self = this->shared_from_this(), closes](beast::error_code ec, std::size_t) {
                              self->busy = false;
                              self->ReleaseLargeRooms();
                              if (ec || closes) {
                                  return self->Close();
                              }
                              self->head = false;
                              self->AwaitNextRequest();
                          });
    }

    // An idle connection keeps only small rooms for its next request and reply.
    void ReleaseLargeRooms() {
        sending.body = std::string();
        // Trimming here also bounds spareBody, because Dispatch() fills that from this string at
        // the next request.
        if (incoming.body.capacity() > KeptRoomBytes) {
            incoming.body = std::string();
        }
    }

    // Shuts the connection down without starting another operation. The descriptor itself is freed
    // when the session is destroyed.
    void Close() {
        beast::error_code ignored;
        if constexpr (Secure) {
            beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
        } else {
            stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    SessionContext context;
    std::unique_ptr<ConnectionRegistry::Ticket> ticket;
    // Shares ownership of the context this connection began with, since a reload replaces the
    // server's pointer while older connections go on. Declared before the stream, so it is
    // destroyed after it.
    std::shared_ptr<void> tlsContext;
    std::string client;
    Stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    Request incoming;
    std::string spareBody;
    // The reply being written, and its header block.
    Response sending;
    std::string sendingHead;
    bool keepAlive = true;
    bool head = false;
    // A request is being run or answered; a drain lets it finish.
    bool busy = false;
    bool draining = false;
};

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

// Binds and listens already here, so a bad address, a taken port or an unreadable certificate
// throws before Run(). A configured port of 0 lets the system choose, and reading the local
// endpoint back gives the real number. At least one I/O thread must be configured, as the control
// strand is built on the first context.
HttpServer::HttpServer(const ServerConfig& config, GameService& service, Metrics& metrics, Log& log)
    : config(config),
      service(service),
      metrics(metrics),
      log(log),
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

// Keeps one accept pending at a time: each outcome other than stopping leads to another call,
// directly or through OnAcceptError(). With three contexts, sockets go to 0, 1, 2 and then 0
// again.
void HttpServer::Accept() {
    // Connections go to the network threads in turn.
    auto& home = *contexts[nextContext++ % contexts.size()];
    acceptor.async_accept(home, [this](beast::error_code ec, PlainStream::socket_type socket) {
        if (stopping) {
            return;
        }
        if (ec) {
            return OnAcceptError(ec);
        }
        beast::error_code ignored;
        const auto remote = socket.remote_endpoint(ignored);
        // A client can be gone before its address is read. Such connections are all admitted under
        // the one name "unknown".
        const auto client = ignored ? std::string("unknown") : remote.address().to_string();
        auto ticket = connections.Admit(client);
        if (!ticket) {
            // Over the caps: the socket closes here, before any of its bytes are read.
            metrics.ConnectionRefused();
            return Accept();
        }
        // Turns off the delay that holds small segments back to merge them, so short replies leave
        // at once. A failure costs only speed and is ignored.
        socket.set_option(tcp::no_delay(true), ignored);
        SessionContext context{config, service, web, metrics, workers};
        if (tls) {
            std::make_shared<Session<SecureStream>>(context, std::move(ticket), tls, client,
                                                    std::move(socket), *tls)
                ->Start();
        } else {
            std::make_shared<Session<PlainStream>>(context, std::move(ticket), nullptr, client,
                                                   std::move(socket))
                ->Start();
        }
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

// Checks the registry every 20 ms instead of being told about the last close. The accept pause
// uses the same timer, which is free by now because BeginStop() cancelled it.
void HttpServer::WatchDrain(std::chrono::steady_clock::time_point deadline) {
    const auto open = connections.Count();
    if (open == 0 || std::chrono::steady_clock::now() >= deadline) {
        if (open > 0) {
            log.Error("drain_deadline", {{"openConnections", open}});
        }
        for (auto& networkContext : contexts) {
            // The work guards are still held, so the contexts would not run out of work by
            // themselves; stop() is what makes their run() calls return, even with sessions left.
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
    // Writes still in the group commit are committed and answered (into the stopped context) before the
    // sessions go.
    service.FlushWrites();
}

} // namespace zeroin::server
