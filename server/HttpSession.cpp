#include "server/HttpSession.hpp"

#include "protocol/ErrorCodes.hpp"
#include "server/HeaderChecks.hpp"
#include "server/ResponseHead.hpp"

#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <nlohmann/json.hpp>

namespace zeroin::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
// A connection's stream on its network thread's own context: no strand, no type-erased executor.
using PlainStream = beast::basic_stream<tcp, asio::io_context::executor_type>;
using SecureStream = beast::ssl_stream<PlainStream>;

namespace {

// The most a connection keeps of a request body's room for its next request.
constexpr std::size_t KeptRoomBytes = 4096;
constexpr std::size_t HeaderLimitBytes = std::size_t{16} * 1024;
// Bytes read but not yet parsed: a header block, or a chunk's size line and its extensions, or the
// trailer. Bodies pass through it, so only a line or header block that does not end fills it.
constexpr std::size_t UnparsedLimitBytes = HeaderLimitBytes + 4096;

std::string ErrorBody(std::string_view code, const std::string& message) {
    return nlohmann::json{{"error", {{"code", std::string(code)}, {"message", message}}}}.dump();
}

std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

template <typename Stream>
class Session : public Drainable, public std::enable_shared_from_this<Session<Stream>> {
public:
    static constexpr bool Secure = std::is_same_v<Stream, SecureStream>;

    template <typename... StreamArgs>
    Session(const SessionContext& context, std::unique_ptr<ConnectionRegistry::Ticket> ticket,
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
        ticket->Attach(this->weak_from_this());
        asio::dispatch(stream.get_executor(), [self = this->shared_from_this()] { self->Open(); });
    }

    void Open() {
        if constexpr (Secure) {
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
        asio::post(stream.get_executor(), [self = this->shared_from_this()] {
            self->draining = true;
            if (!self->busy) {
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
        parser.emplace(std::piecewise_construct, std::forward_as_tuple(std::move(spareBody)));
        parser->header_limit(HeaderLimitBytes);
        parser->body_limit(context.config.limits.maxBodyBytes);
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
        if (const auto fault = HeaderFault(header, header.version())) {
            return Reply(400, ErrorBody(protocol::error::BadHttp, *fault), false);
        }
        if (beast::iequals(header[http::field::expect], "100-continue")) {
            // Answer the client's wait at once instead of letting it time out before sending the body.
            auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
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
        if (ec == http::error::buffer_overflow) {
            return Reply(400,
                         ErrorBody(protocol::error::BadHttp, "a chunk line or the trailer is longer than " +
                                                                 std::to_string(UnparsedLimitBytes) +
                                                                 " bytes"),
                         false);
        }
        if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message) {
            return Reply(400, ErrorBody(protocol::error::BadHttp, "the request is not valid HTTP/1.1"),
                         false);
        }
        Close();
    }

    // Takes the parsed message apart into the service's request, keeping the connection's rooms.
    void TakeRequest(http::request<http::string_body>& message) {
        keepAlive = message.keep_alive();
        // Assigned, not built anew: the strings keep their room from the connection's earlier requests.
        auto& request = incoming;
        const auto method = message.method_string();
        request.method.assign(method.data(), method.size());
        const auto target = message.target();
        request.path.assign(target.data(), std::min(target.find('?'), target.size()));
        // The previous body's room goes to the next request's parser.
        std::swap(request.body, message.body());
        spareBody = std::move(message.body());
        spareBody.clear();
        const auto authorization = message[http::field::authorization];
        request.authorization.assign(authorization.data(), authorization.size());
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
    }

    void Dispatch() {
        auto message = parser->release();
        TakeRequest(message);
        busy = true;
        auto origin = std::string(message[http::field::origin]);
        auto encodings = std::string(message[http::field::accept_encoding]);
        const auto& web = context.web;
        // What memory answers is answered here, on the network thread: only blocking work takes the
        // hop to a worker and back.
        if (!web.MayHandle({incoming.method, incoming.path, origin, encodings})) {
            // The reply may come from the group commit's thread: it goes back to this connection's
            // thread, and when it is made here it is sent at once.
            const auto reply = [self = this->shared_from_this(), origin](Response response) {
                self->context.web.AllowOrigin(origin, response);
                asio::dispatch(self->stream.get_executor(), [self, response = std::move(response)]() mutable {
                    self->Send(std::move(response));
                });
            };
            if (context.service.HandleWithoutBlocking(incoming, reply)) {
                return;
            }
        }
        // Sockets stay untouched on the worker; the reply goes back to this connection's thread. The
        // request moves there whole: blocking requests give up the kept room rather than copy a body.
        // A file's conditions and range, for the web root.
        std::array<std::string, 4> conditions{std::string(message[http::field::if_none_match]),
                                              std::string(message[http::field::if_modified_since]),
                                              std::string(message[http::field::range]),
                                              std::string(message[http::field::if_range])};
        asio::post(context.workers, [self = this->shared_from_this(), request = std::move(incoming),
                                     origin = std::move(origin), encodings = std::move(encodings),
                                     conditions = std::move(conditions)] {
            // Past the drain deadline nothing more is written, so a request not yet begun is not run
            // (its password hash alone would hold the exit): it gets no reply and had no effect.
            if (self->context.gate.Closed()) {
                asio::post(self->stream.get_executor(), [self] { self->Close(); });
                return;
            }
            const WriteGate::RequestScope scope(self->context.gate);
            const auto& web = self->context.web;
            auto file = web.Handle({request.method, request.path, origin, encodings, conditions[0],
                                    conditions[1], conditions[2], conditions[3]});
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
        const bool closes = !keepAlive || draining;
        sending = std::move(response);
        WriteResponseHead(sendingHead, sending, closes);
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
        if (incoming.body.capacity() > KeptRoomBytes) {
            incoming.body = std::string();
        }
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
    std::unique_ptr<ConnectionRegistry::Ticket> ticket;
    std::shared_ptr<void> tlsContext;
    std::string client;
    Stream stream;
    beast::flat_buffer buffer{UnparsedLimitBytes};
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

} // namespace

void StartSession(const SessionContext& context, std::unique_ptr<ConnectionRegistry::Ticket> ticket,
                  AcceptedSocket socket, std::string client, const std::shared_ptr<asio::ssl::context>& tls) {
    if (tls) {
        std::make_shared<Session<SecureStream>>(context, std::move(ticket), tls, std::move(client),
                                                std::move(socket), *tls)
            ->Start();
    } else {
        std::make_shared<Session<PlainStream>>(context, std::move(ticket), nullptr, std::move(client),
                                               std::move(socket))
            ->Start();
    }
}

} // namespace zeroin::server
