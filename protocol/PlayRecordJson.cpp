#include "protocol/PlayRecordJson.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace zeroin::protocol {

namespace {

using Json = nlohmann::json;

// Thrown inside the reader only, with the member named.
struct Malformed {
    std::string what;
};

const Json& Member(const Json& object, const char* name) {
    const auto at = object.find(name);
    if (at == object.end()) {
        throw Malformed{std::string("\"") + name + "\" is missing"};
    }
    return *at;
}

template <class Number>
Number WholeNumber(const Json& value, const std::string& name, Number min, Number max) {
    if (!value.is_number_integer()) {
        throw Malformed{"\"" + name + "\" is not a whole number"};
    }
    if (value.is_number_unsigned() ? value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)
                                   : value.get<std::int64_t>() < static_cast<std::int64_t>(min) ||
                                         value.get<std::int64_t>() > static_cast<std::int64_t>(max)) {
        throw Malformed{"\"" + name + "\" is outside " + std::to_string(min) + " to " + std::to_string(max)};
    }
    return value.is_number_unsigned() ? static_cast<Number>(value.get<std::uint64_t>())
                                      : static_cast<Number>(value.get<std::int64_t>());
}

std::string Text(const Json& value, const std::string& name, bool mayBeEmpty) {
    if (!value.is_string()) {
        throw Malformed{"\"" + name + "\" is not a string"};
    }
    auto text = value.get<std::string>();
    if (text.size() > MaxRecordNameLength || (!mayBeEmpty && text.empty())) {
        throw Malformed{"\"" + name + "\" must be 1 to " + std::to_string(MaxRecordNameLength) + " bytes"};
    }
    return text;
}

std::vector<rules::RecordedTap> Taps(const Json& value) {
    if (!value.is_array()) {
        throw Malformed{"\"taps\" is not an array"};
    }
    if (value.size() > MaxRecordTaps) {
        throw Malformed{"\"taps\" holds " + std::to_string(value.size()) + " taps, at most " +
                        std::to_string(MaxRecordTaps)};
    }
    std::vector<rules::RecordedTap> taps;
    taps.reserve(value.size());
    for (const auto& tap : value) {
        if (!tap.is_array() || tap.size() != 2) {
            throw Malformed{"tap " + std::to_string(taps.size() + 1) + " is not [place, milliseconds]"};
        }
        const auto name = "tap " + std::to_string(taps.size() + 1);
        taps.push_back({WholeNumber<std::int32_t>(tap[0], name + " place", 0, 255),
                        WholeNumber<std::int64_t>(tap[1], name + " time", 0, std::int64_t{1} << 40)});
    }
    return taps;
}

std::vector<std::string> Boosters(const Json& value) {
    if (!value.is_array() || value.size() > 64) {
        throw Malformed{"\"boosters\" is not an array of at most 64 names"};
    }
    std::vector<std::string> names;
    for (const auto& name : value) {
        names.push_back(Text(name, "boosters", false));
    }
    return names;
}

void RefuseUnknownMembers(const Json& object) {
    static constexpr std::array Known = {"version", "mode", "seed",   "boosters", "taps",
                                         "score",   "game", "ticket", "offline"};
    for (const auto& [key, value] : object.items()) {
        if (std::find(Known.begin(), Known.end(), key) == Known.end()) {
            throw Malformed{"\"" + key + "\" is no member of a play record"};
        }
    }
}

rules::PlayRecord Read(const Json& value) {
    if (!value.is_object()) {
        throw Malformed{"a play record is a JSON object"};
    }
    RefuseUnknownMembers(value);
    rules::PlayRecord record;
    record.version = WholeNumber<std::int32_t>(Member(value, "version"), "version", 1, 1000);
    record.mode = Text(Member(value, "mode"), "mode", false);
    record.seed = WholeNumber<std::uint32_t>(Member(value, "seed"), "seed", 0,
                                             std::numeric_limits<std::uint32_t>::max());
    record.boosters = Boosters(Member(value, "boosters"));
    record.taps = Taps(Member(value, "taps"));
    record.score =
        WholeNumber<std::int32_t>(Member(value, "score"), "score", std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
    record.gameVersion = Text(Member(value, "game"), "game", true);
    record.ticket = value.contains("ticket") ? Text(value["ticket"], "ticket", true) : std::string();
    if (value.contains("offline")) {
        if (!value["offline"].is_boolean()) {
            throw Malformed{"\"offline\" is not true or false"};
        }
        record.offline = value["offline"].get<bool>();
    }
    return record;
}

} // namespace

PlayRecordRead ReadPlayRecord(const Json& value) {
    try {
        return {Read(value), {}};
    } catch (const Malformed& fault) {
        return {std::nullopt, fault.what};
    }
}

Json PlayRecordToJson(const rules::PlayRecord& record) {
    Json taps = Json::array();
    for (const auto& tap : record.taps) {
        taps.push_back(Json::array({tap.place, tap.ms}));
    }
    Json value = {{"version", record.version},   {"mode", record.mode},     {"seed", record.seed},
                  {"boosters", record.boosters}, {"taps", std::move(taps)}, {"score", record.score},
                  {"game", record.gameVersion}};
    if (!record.ticket.empty()) {
        value["ticket"] = record.ticket;
    }
    value["offline"] = record.offline;
    return value;
}

PlayRecordRead ReadPlayRecordText(std::string_view text) {
    if (text.size() > MaxRecordBytes) {
        return {std::nullopt, "the record is " + std::to_string(text.size()) + " bytes, at most " +
                                  std::to_string(MaxRecordBytes)};
    }
    const auto value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return {std::nullopt, "the record is not JSON"};
    }
    return ReadPlayRecord(value);
}

namespace {

void AppendText(std::string& out, const std::string& text) {
    out += Json(text).dump();
}

template <class Number> void AppendNumber(std::string& out, Number value) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out.append(digits.data(), end);
}

} // namespace

// The text PlayRecordToJson(record).dump() gives (members in name order), written directly: the server
// writes one for every verified play, and a document of hundreds of values is the slow way there.
std::string WritePlayRecordText(const rules::PlayRecord& record) {
    std::string out;
    out.reserve(160 + 16 * record.taps.size() + record.ticket.size());
    out += "{\"boosters\":[";
    for (std::size_t i = 0; i < record.boosters.size(); ++i) {
        out += i == 0 ? "" : ",";
        AppendText(out, record.boosters[i]);
    }
    out += "],\"game\":";
    AppendText(out, record.gameVersion);
    out += ",\"mode\":";
    AppendText(out, record.mode);
    out += record.offline ? ",\"offline\":true,\"score\":" : ",\"offline\":false,\"score\":";
    AppendNumber(out, record.score);
    out += ",\"seed\":";
    AppendNumber(out, record.seed);
    out += ",\"taps\":[";
    for (std::size_t i = 0; i < record.taps.size(); ++i) {
        out += i == 0 ? "[" : ",[";
        AppendNumber(out, record.taps[i].place);
        out += ',';
        AppendNumber(out, record.taps[i].ms);
        out += ']';
    }
    out += ']';
    if (!record.ticket.empty()) {
        out += ",\"ticket\":";
        AppendText(out, record.ticket);
    }
    out += ",\"version\":";
    AppendNumber(out, record.version);
    out += '}';
    return out;
}

} // namespace zeroin::protocol
