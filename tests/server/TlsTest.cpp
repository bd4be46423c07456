/*
 * Starts the server with a certificate made on the spot and checks over a real socket that its
 * port answers HTTPS but not plain HTTP. The certificate and key are written as PEM files into a
 * temporary folder and reach the server through its flags, so they must exist before it starts.
 * The client loads the same certificate as its one trusted root, so the handshake fails if the
 * server presents an unrelated one.
 */
#include "ServerHarness.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cstdio>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace zeroin::server::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// A self-signed certificate for 127.0.0.1, written as PEM files.
void WriteCertificate(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    // ASSERT macros return from the enclosing function without a value, so this helper has to stay
    // void.
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Both offsets are seconds from now: valid since a minute ago and for another hour, so the
    // certificate is already in force when the client checks it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate its own root. The
    // signature covers every field, so signing comes last.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    FILE* certFile = std::fopen(certPath.c_str(), "w");
    PEM_write_X509(certFile, cert);
    std::fclose(certFile);
    FILE* keyFile = std::fopen(keyPath.c_str(), "w");
    PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(keyFile);
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST(ServerTls, ServesHttpsWithTheConfiguredCertificate) {
    TempDir dir;
    const auto cert = (dir.Path() / "cert.pem").string();
    const auto key = (dir.Path() / "key.pem").string();
    WriteCertificate(cert, key);
    TestDatabase database(TestDatabase::Kind::Sqlite);
    ServerProcess server(database.Url(), {"--tls-cert", cert, "--tls-key", key});

    asio::io_context ioc;
    asio::ssl::context context(asio::ssl::context::tls_client);
    context.load_verify_file(cert);
    context.set_verify_mode(asio::ssl::verify_peer);
    beast::ssl_stream<beast::tcp_stream> stream(ioc, context);
    beast::get_lowest_layer(stream).connect(
        asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.Port()));
    stream.handshake(asio::ssl::stream_base::client);
    http::request<http::empty_body> request(http::verb::get, "/health", 11);
    request.set(http::field::host, "127.0.0.1");
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    EXPECT_EQ(response.result_int(), 200u);
    EXPECT_EQ(nlohmann::json::parse(response.body())["status"], "ok");

    // Plain HTTP on the TLS port gets no answer in the clear.
    Client plain(server.Port());
    EXPECT_THROW(plain.Get("/health"), std::exception);
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace
} // namespace zeroin::server::testing
