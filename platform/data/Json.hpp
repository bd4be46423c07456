#pragma once

#include "platform/data/FloatText.hpp"

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <nlohmann/ordered_map.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zeroin::platform {

// Ordered, so that members are written in the order the record declares its fields.
using Json = nlohmann::ordered_json;

// A map from text keys that keeps its entries in insertion order, so that a JSON object read and written
// back keeps its members where they were. Its lookups search linearly: meant for a few entries, while
// reading and writing one stay linear in its size.
template <class T> using JsonOrderedMap = nlohmann::ordered_map<std::string, T>;

// Text that is not JSON, or JSON that does not fit the record. The message names the member path.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Documents nested deeper than this are refused: reading, writing and copying a document recurse once per
// level, and no record of the game or reply of the service comes near it.
inline constexpr std::size_t MaxJsonDepth = 64;

enum class JsonStyle {
    // Two spaces, one member per line: the format of the save files.
    Indented,
    Compact,
};

namespace json_detail {

// Where in the document a value sits, kept on the stack and only spelled out when something fails.
struct Path {
    const Path* parent = nullptr;
    std::string_view member;
    std::size_t index = 0;
    bool isIndex = false;
};

[[noreturn]] void Fail(const Path& path, std::string_view problem);
[[noreturn]] void FailType(const Path& path, std::string_view expected, const Json& found);
[[noreturn]] void FailRange(const Path& path, const Json& found);

template <class T> inline constexpr bool isOptional = false;
template <class T> inline constexpr bool isOptional<std::optional<T>> = true;

template <class T> inline constexpr bool isVector = false;
template <class T, class A> inline constexpr bool isVector<std::vector<T, A>> = true;

template <class T> inline constexpr bool isStringMap = false;
template <class T, class C, class A> inline constexpr bool isStringMap<std::map<std::string, T, C, A>> = true;
template <class T, class L, class A>
inline constexpr bool isStringMap<nlohmann::ordered_map<std::string, T, L, A>> = true;

template <class T> inline constexpr bool isOrderedMap = false;
template <class T, class L, class A>
inline constexpr bool isOrderedMap<nlohmann::ordered_map<std::string, T, L, A>> = true;

// Found by argument-dependent lookup: the function that ZEROIN_JSON_RECORD defines next to the record.
struct NoOpVisitor {
    template <class F> void operator()(const char*, F&) const {}
};
template <class T>
concept Record = std::is_class_v<T> && requires(T& record) {
    ZeroinJsonVisitFields(record, NoOpVisitor{});
};

template <class T> Json Write(const T& value, const Path& path);
template <class T> void Read(const Json& json, T& out, const Path& path);

template <class T> Json WriteRecord(const T& record, const Path& path) {
    Json object = Json::object();
    ZeroinJsonVisitFields(record, [&](const char* name, const auto& field) {
        object[name] = Write(field, Path{&path, name});
    });
    return object;
}

template <class T> void ReadRecord(const Json& json, T& record, const Path& path) {
    if (!json.is_object()) {
        FailType(path, "an object", json);
    }
    ZeroinJsonVisitFields(record, [&](const char* name, auto& field) {
        if (const auto member = json.find(name); member != json.end()) {
            Read(*member, field, Path{&path, name});
        }
    });
}

template <class T> Json Write(const T& value, const Path& path) {
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_integral_v<T> || std::is_same_v<T, std::string>) {
        return Json(value);
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        // nlohmann would write NaN and infinities as null, which no numeric field can read back.
        if (!std::isfinite(value)) {
            Fail(path, "cannot write a number that is not finite");
        }
        if constexpr (std::is_same_v<T, float>) {
            // Widened through its shortest decimal text, so 0.1f is written as 0.1 and reads back exactly.
            return Json(WidenShortest(value));
        } else {
            return Json(static_cast<double>(value));
        }
    } else if constexpr (isOptional<T>) {
        return value ? Write(*value, path) : Json(nullptr);
    } else if constexpr (isVector<T>) {
        Json array = Json::array();
        for (std::size_t i = 0; i < value.size(); ++i) {
            array.push_back(Write(value[i], Path{&path, {}, i, true}));
        }
        return array;
    } else if constexpr (isStringMap<T>) {
        Json object = Json::object();
        // The keys are unique already; appending skips the member search that makes big maps quadratic.
        auto& members = object.get_ref<Json::object_t&>();
        for (const auto& [key, item] : value) {
            members.emplace_back(key, Write(item, Path{&path, key}));
        }
        return object;
    } else {
        static_assert(Record<T>, "not a JSON value: list its fields with ZEROIN_JSON_RECORD");
        return WriteRecord(value, path);
    }
}

template <class T> void ReadInteger(const Json& json, T& out, const Path& path) {
    // Only integer syntax counts: 1.5 or 1e3 in an integer field is a fault in the file, not a rounding.
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        if (value > static_cast<std::make_unsigned_t<T>>(std::numeric_limits<T>::max())) {
            FailRange(path, json);
        }
        out = static_cast<T>(value);
    } else if (json.is_number_integer()) {
        const auto value = json.get<std::int64_t>();
        if (!std::in_range<T>(value)) {
            FailRange(path, json);
        }
        out = static_cast<T>(value);
    } else {
        FailType(path, "an integer", json);
    }
}

template <class T> void ReadFloating(const Json& json, T& out, const Path& path) {
    if (!json.is_number()) {
        FailType(path, "a number", json);
    }
    const auto value = json.get<double>();
    if (value > std::numeric_limits<T>::max() || value < std::numeric_limits<T>::lowest()) {
        FailRange(path, json);
    }
    out = static_cast<T>(value);
}

// null empties the optional; any other value fills it, over what it holds already.
template <class T> void ReadOptional(const Json& json, T& out, const Path& path) {
    if (json.is_null()) {
        out.reset();
    } else {
        if (!out) {
            out.emplace();
        }
        Read(json, *out, path);
    }
}

template <class T> void ReadVector(const Json& json, T& out, const Path& path) {
    if (!json.is_array()) {
        FailType(path, "an array", json);
    }
    T items;
    items.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        Read(json[i], items.emplace_back(), Path{&path, {}, i, true});
    }
    out = std::move(items);
}

template <class T> void ReadStringMap(const Json& json, T& out, const Path& path) {
    if (!json.is_object()) {
        FailType(path, "an object", json);
    }
    T items;
    for (const auto& [key, item] : json.items()) {
        if constexpr (isOrderedMap<T>) {
            // The document's keys are unique already: appending skips the search that would make
            // big maps quadratic.
            Read(item, items.emplace_back(key, typename T::mapped_type{}).second, Path{&path, key});
        } else {
            Read(item, items[key], Path{&path, key});
        }
    }
    out = std::move(items);
}

template <class T> void Read(const Json& json, T& out, const Path& path) {
    if constexpr (std::is_same_v<T, Json>) {
        out = json;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) {
            FailType(path, "true or false", json);
        }
        out = json.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) {
            FailType(path, "a string", json);
        }
        out = json.get_ref<const std::string&>();
    } else if constexpr (std::is_integral_v<T>) {
        ReadInteger(json, out, path);
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> value{};
        ReadInteger(json, value, path);
        out = static_cast<T>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        ReadFloating(json, out, path);
    } else if constexpr (isOptional<T>) {
        ReadOptional(json, out, path);
    } else if constexpr (isVector<T>) {
        ReadVector(json, out, path);
    } else if constexpr (isStringMap<T>) {
        ReadStringMap(json, out, path);
    } else {
        static_assert(Record<T>, "not a JSON value: list its fields with ZEROIN_JSON_RECORD");
        ReadRecord(json, out, path);
    }
}

Json Parse(std::string_view text);
std::string Dump(const Json& json, JsonStyle style);

} // namespace json_detail

// The document as a tree, for callers that look at it before choosing a record.
template <class T> Json ToJsonValue(const T& value) {
    return json_detail::Write(value, json_detail::Path{});
}

// Throws JsonError on text that is not JSON, on numbers out of range and on nesting deeper than MaxJsonDepth.
inline Json ParseJson(std::string_view text) {
    return json_detail::Parse(text);
}

template <class T> std::string ToJson(const T& value, JsonStyle style) {
    return json_detail::Dump(ToJsonValue(value), style);
}

// Members present in the JSON replace the record's values; the others keep what the record holds.
template <class T> void FillFromJson(T& record, const Json& json) {
    json_detail::Read(json, record, json_detail::Path{});
}

// A new record with its constructor's defaults, then filled from the text.
template <std::default_initializable T> T FromJson(std::string_view text) {
    T record{};
    FillFromJson(record, ParseJson(text));
    return record;
}

// Empty when the whole text is the JSON literal null, which stands for no record at all.
template <std::default_initializable T> std::optional<T> FromJsonOrNull(std::string_view text) {
    const Json json = ParseJson(text);
    if (json.is_null()) {
        return std::nullopt;
    }
    T record{};
    FillFromJson(record, json);
    return record;
}

// The text with the string value of each member of that name in the top-level object replaced by
// "********". The text is scanned once, not parsed and written again; text that is not JSON passes as it is.
std::string MaskStringMember(std::string text, std::string_view name);

} // namespace zeroin::platform

// A for-each over the macro arguments; rescanning is bounded by the nested expansions (up to 256 fields).
#define ZEROIN_JSON_PARENS ()
#define ZEROIN_JSON_EXPAND(...)                                                                              \
    ZEROIN_JSON_EXPAND4(ZEROIN_JSON_EXPAND4(ZEROIN_JSON_EXPAND4(ZEROIN_JSON_EXPAND4(__VA_ARGS__))))
#define ZEROIN_JSON_EXPAND4(...)                                                                             \
    ZEROIN_JSON_EXPAND3(ZEROIN_JSON_EXPAND3(ZEROIN_JSON_EXPAND3(ZEROIN_JSON_EXPAND3(__VA_ARGS__))))
#define ZEROIN_JSON_EXPAND3(...)                                                                             \
    ZEROIN_JSON_EXPAND2(ZEROIN_JSON_EXPAND2(ZEROIN_JSON_EXPAND2(ZEROIN_JSON_EXPAND2(__VA_ARGS__))))
#define ZEROIN_JSON_EXPAND2(...)                                                                             \
    ZEROIN_JSON_EXPAND1(ZEROIN_JSON_EXPAND1(ZEROIN_JSON_EXPAND1(ZEROIN_JSON_EXPAND1(__VA_ARGS__))))
#define ZEROIN_JSON_EXPAND1(...) __VA_ARGS__
#define ZEROIN_JSON_FOR_EACH(macro, ...)                                                                     \
    __VA_OPT__(ZEROIN_JSON_EXPAND(ZEROIN_JSON_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define ZEROIN_JSON_FOR_EACH_HELPER(macro, first, ...)                                                       \
    macro(first) __VA_OPT__(ZEROIN_JSON_FOR_EACH_AGAIN ZEROIN_JSON_PARENS(macro, __VA_ARGS__))
#define ZEROIN_JSON_FOR_EACH_AGAIN() ZEROIN_JSON_FOR_EACH_HELPER
#define ZEROIN_JSON_VISIT_FIELD(field) zeroinVisit(#field, zeroinRecord.field);

// Lists a record's fields, in declaration order, after the struct and in its namespace:
//     ZEROIN_JSON_RECORD(UserInfo, UserName, UserId, Password, DisplayName, IsSignedInLastTime)
#define ZEROIN_JSON_RECORD(Type, ...)                                                                        \
    template <class ZeroinSelf, class ZeroinVisitor>                                                         \
    requires std::is_same_v<std::remove_const_t<ZeroinSelf>, Type>                                           \
    void ZeroinJsonVisitFields(ZeroinSelf& zeroinRecord, ZeroinVisitor&& zeroinVisit) {                      \
        ZEROIN_JSON_FOR_EACH(ZEROIN_JSON_VISIT_FIELD, __VA_ARGS__)                                           \
    }

// The same inside the class body, for assets whose stored fields are private.
#define ZEROIN_JSON_RECORD_FRIEND(Type, ...)                                                                 \
    template <class ZeroinSelf, class ZeroinVisitor>                                                         \
    requires std::is_same_v<std::remove_const_t<ZeroinSelf>, Type>                                           \
    friend void ZeroinJsonVisitFields(ZeroinSelf& zeroinRecord, ZeroinVisitor&& zeroinVisit) {               \
        ZEROIN_JSON_FOR_EACH(ZEROIN_JSON_VISIT_FIELD, __VA_ARGS__)                                           \
    }
