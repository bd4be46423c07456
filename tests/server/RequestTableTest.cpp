/*
 * Holds the request table to account from two sides: a running server must answer as each row's
 * method, body and session rules say, and the protocol document must give each row a heading of
 * its own and name its error codes. The server tests take their expectations from the table's
 * fields; the document tests search plain text. Both loop over protocol::Requests, so a row added
 * there is tested at once and needs its section in the document.
 */
#include "ServerFixture.hpp"
#include "protocol/Requests.hpp"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace zeroin::server::testing {
namespace {

using protocol::Body;
using protocol::Method;
using protocol::Session;

// The rules of every row, asked of the real server: what it answers follows the table, not a list of
// its own.
class RequestTable : public ServerTest {};

// A token of the session's form that no session has.
const std::string UnknownToken(43, 'A');

TEST_P(RequestTable, TheServerAnswersEveryRowByItsRules) {
    auto& client = Start();
    for (const auto& row : protocol::Requests) {
        const std::string path(row.path);
        SCOPED_TRACE(path);
        // The opposite method is sent: a Get row gets a POST, and any other row a GET.
        const auto wrongMethod =
            row.method == Method::Get ? client.Post(path, std::string("{}")) : client.Get(path);
        EXPECT_EQ(wrongMethod.status, 405);
        EXPECT_EQ(wrongMethod.ErrorCode(), protocol::error::MethodNotAllowed);
        if (row.method == Method::Get) {
            EXPECT_EQ(client.Get(path).status, 200);
            continue;
        }
        // No token goes with the cut-off body, so a row that needs a session would answer 401 here
        // if the order were reversed.
        if (row.body == Body::Object) {
            // The body is checked before the session.
            const auto notJson = client.Post(path, std::string("{"));
            EXPECT_EQ(notJson.status, 400);
            EXPECT_EQ(notJson.ErrorCode(), protocol::error::NotJson);
        }
        if (row.session == Session::None) {
            continue;
        }
        const auto anonymous = client.Post(path, std::string("{}"));
        EXPECT_EQ(anonymous.status, 401);
        EXPECT_EQ(anonymous.ErrorCode(), protocol::error::NotSignedIn);
        const auto unknown = client.Post(path, std::string("{}"), UnknownToken);
        // Here a token must be sent but need not be live: none at all gives 401 above, an unknown
        // one 200.
        if (row.session == Session::Token) {
            EXPECT_EQ(unknown.status, 200) << "a token that is gone is revoked already";
        } else {
            EXPECT_EQ(unknown.status, 401);
            EXPECT_EQ(unknown.ErrorCode(), protocol::error::NotSignedIn);
        }
    }
}

TEST_P(RequestTable, APathOutsideTheTableIsNotFound) {
    auto& client = Start();
    // The second and third differ from "/v1/event" just by a trailing slash and by case, so paths
    // must match exactly.
    for (const char* path : {"/v1/nothing", "/v1/event/", "/V1/EVENT", "/"}) {
        SCOPED_TRACE(path);
        const auto reply = client.Post(path, std::string("{}"));
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.ErrorCode(), protocol::error::NotFound);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, RequestTable, ::testing::Values(TestDatabase::Kind::Sqlite), KindName);

std::string ProtocolDocument() {
    std::ifstream in(ZEROIN_PROTOCOL_DOC);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text from the heading to the next heading of its level.
std::string Section(const std::string& document, const std::string& heading) {
    // The newline on each side stops "## GET /a" from matching "## GET /ab".
    const auto start = document.find("\n" + heading + "\n");
    if (start == std::string::npos) {
        return {};
    }
    // The match at start can itself begin with a newline and "## ", so the search moves one on;
    // otherwise the section would come out empty. A "###" heading does not end it.
    const auto end = document.find("\n## ", start + 1);
    return document.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The delimiters keep a code from being found inside a longer one.
bool Names(const std::string& text, std::string_view code) {
    const std::string name(code);
    return text.find('`' + name + '`') != std::string::npos ||
           text.find('"' + name + '"') != std::string::npos;
}

TEST(ProtocolDocument, DescribesEveryRowWithItsErrors) {
    const auto document = ProtocolDocument();
    ASSERT_FALSE(document.empty()) << ZEROIN_PROTOCOL_DOC;
    for (const auto& row : protocol::Requests) {
        const auto heading =
            "## " + std::string(protocol::MethodName(row.method)) + " " + std::string(row.path);
        const auto section = Section(document, heading);
        ASSERT_FALSE(section.empty()) << "no section " << heading;
        for (const auto code : row.errors) {
            EXPECT_TRUE(Names(section, code)) << heading << " does not name " << code;
        }
    }
    const auto common = Section(document, "## Conventions");
    for (const auto code : protocol::error::Common) {
        EXPECT_TRUE(Names(common, code)) << "the conventions do not name " << code;
    }
}

TEST(ProtocolDocument, NamesNoErrorCodeOutsideTheTable) {
    std::set<std::string, std::less<>> known(protocol::error::Common.begin(), protocol::error::Common.end());
    for (const auto& row : protocol::Requests) {
        known.insert(row.errors.begin(), row.errors.end());
    }
    const auto document = ProtocolDocument();
    // The code column of the documents' error tables: "| 400 | `CODE` |".
    const std::regex cell(R"(\| [0-9]{3} \| `([A-Z_]+)` \|)");
    int cells = 0;
    for (auto it = std::sregex_iterator(document.begin(), document.end(), cell); it != std::sregex_iterator();
         ++it) {
        ++cells;
        EXPECT_TRUE(known.contains((*it)[1].str())) << (*it)[1].str();
    }
    // Without this floor, a change of table layout would match no cell and the test would pass
    // having checked nothing.
    EXPECT_GT(cells, 20);
}

} // namespace
} // namespace zeroin::server::testing
