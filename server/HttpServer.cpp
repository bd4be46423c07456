#include "server/HttpServer.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <vector>

namespace zeroin::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

struct SessionContext {
    const ServerConfig& config;
    GameService& service;
    const WebFront& web;
    Metrics& metrics;
    asio::thread_pool& workers;
};

std::string ErrorBody(const std::string& code, const std::string& message) {
    return nlohmann::json{{"error", {{"code", code}, {"message", message}}}}.dump();
}

template <typename Stream> class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    static constexpr bool Secure = !std::is_same_v<Stream, beast::tcp_stream>;

    template <typename... StreamArgs>
    Session(SessionContext context, std::string client, StreamArgs&&... args)
        : context(context), client(std::move(client)), stream(std::forward<StreamArgs>(args)...) {
        context.metrics.ConnectionOpened();
    }
    ~Session() { context.metrics.ConnectionClosed(); }

    void Start() {
        if constexpr (Secure) {
            Expire();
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

private:
    void Expire() {
        beast::get_lowest_layer(stream).expires_after(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(context.config.idleTimeoutSeconds)));
    }

    void ReadHeader() {
        parser.emplace();
        parser->header_limit(16 * 1024);
        parser->body_limit(context.config.limits.maxBodyBytes);
        Expire();
        http::async_read_header(
            stream, buffer, *parser,
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (ec) {
            return OnReadError(ec);
        }
        const auto& header = parser->get();
        if (beast::iequals(header[http::field::expect], "100-continue")) {
            // Answer the client's wait at once instead of letting it time out before sending the body.
            auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(stream, *interim,
                              [self = this->shared_from_this(), interim](beast::error_code wec, std::size_t) {
                                  if (wec) {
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
            return Reply(413,
                         ErrorBody("BODY_TOO_LARGE", "the body is larger than " +
                                                         std::to_string(context.config.limits.maxBodyBytes) +
                                                         " bytes"),
                         false);
        }
        if (ec == http::error::header_limit) {
            return Reply(431, ErrorBody("HEADERS_TOO_LARGE", "the request headers are too large"), false);
        }
        if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message) {
            return Reply(400, ErrorBody("BAD_HTTP", "the request is not valid HTTP/1.1"), false);
        }
        Close();
    }

    void Dispatch() {
        auto message = parser->release();
        keepAlive = message.keep_alive();
        Request request;
        request.method = std::string(message.method_string());
        auto target = std::string(message.target());
        request.path = target.substr(0, target.find('?'));
        request.body = std::move(message.body());
        request.authorization = std::string(message[http::field::authorization]);
        request.clientAddress = client;
        if (context.config.trustProxy) {
            const auto forwarded = std::string(message["X-Forwarded-For"]);
            if (!forwarded.empty()) {
                const auto comma = forwarded.rfind(',');
                auto last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
                last.erase(0, last.find_first_not_of(' '));
                request.clientAddress = last;
            }
        }
        head = message.method() == http::verb::head;
        auto origin = std::string(message[http::field::origin]);
        auto encodings = std::string(message[http::field::accept_encoding]);
        // Sockets stay untouched on the worker; the reply goes back through this session's strand.
        asio::post(context.workers, [self = this->shared_from_this(), request = std::move(request),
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

    void Send(Response response) {
        auto out = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(response.status), 11);
        out->set(http::field::server, "zeroin-server");
        out->set(http::field::content_type, response.contentType);
        for (const auto& [name, value] : response.headers) {
            out->set(name, value);
        }
        out->keep_alive(keepAlive);
        if (head) {
            out->content_length(response.body.size());
        } else {
            out->body() = std::move(response.body);
            out->prepare_payload();
        }
        Expire();
        http::async_write(stream, *out,
                          [self = this->shared_from_this(), out](beast::error_code ec, std::size_t) {
                              if (ec || !self->keepAlive) {
                                  return self->Close();
                              }
                              self->head = false;
                              self->ReadHeader();
                          });
    }

    void Close() {
        beast::error_code ignored;
        if constexpr (Secure) {
            beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
        } else {
            stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    SessionContext context;
    std::string client;
    Stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    bool keepAlive = true;
    bool head = false;
};

} // namespace

HttpServer::HttpServer(const ServerConfig& config, GameService& service, Metrics& metrics, Log& log)
    : config(config),
      service(service),
      metrics(metrics),
      log(log),
      web(config),
      workers(static_cast<std::size_t>(config.workerThreads)),
      acceptor(asio::make_strand(ioc)),
      signals(ioc, SIGINT, SIGTERM) {
    if (!config.tlsCertificate.empty()) {
        tls.emplace(asio::ssl::context::tls_server);
        tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                         asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                         asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
        tls->use_certificate_chain_file(config.tlsCertificate);
        tls->use_private_key_file(config.tlsPrivateKey, asio::ssl::context::pem);
    }
    const tcp::endpoint endpoint(asio::ip::make_address(config.listenAddress), config.port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
    port = acceptor.local_endpoint().port();
}

HttpServer::~HttpServer() {
    workers.join();
}

void HttpServer::Accept() {
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            if (acceptor.is_open()) {
                if (ec != asio::error::operation_aborted) {
                    log.Error("accept", {{"what", ec.message()}});
                }
                Accept();
            }
            return;
        }
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        const auto remote = socket.remote_endpoint(ignored);
        const auto client = ignored ? std::string("unknown") : remote.address().to_string();
        SessionContext context{config, service, web, metrics, workers};
        if (tls) {
            std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(context, client,
                                                                            std::move(socket), *tls)
                ->Start();
        } else {
            std::make_shared<Session<beast::tcp_stream>>(context, client, std::move(socket))->Start();
        }
        Accept();
    });
}

void HttpServer::Stop() {
    asio::post(ioc, [this] {
        beast::error_code ignored;
        acceptor.close(ignored);
        signals.cancel(ignored);
        ioc.stop();
    });
}

void HttpServer::Run() {
    signals.async_wait([this](beast::error_code ec, int signal) {
        if (!ec) {
            log.Info("stopping", {{"signal", signal}});
            Stop();
        }
    });
    Accept();
    if (!config.portFile.empty()) {
        const auto temporary = config.portFile + ".tmp";
        {
            std::ofstream out(temporary);
            out << port << "\n";
        }
        std::rename(temporary.c_str(), config.portFile.c_str());
    }
    log.Info("listening", {{"address", config.listenAddress}, {"port", port}, {"tls", tls.has_value()}});
    std::vector<std::thread> threads;
    for (int i = 1; i < config.ioThreads; ++i) {
        threads.emplace_back([this] { ioc.run(); });
    }
    ioc.run();
    for (auto& thread : threads) {
        thread.join();
    }
    workers.join();
}

} // namespace zeroin::server
