// libFuzzer target: arbitrary bytes as the text of each save file, through the readers the loads use. A
// text is a record, the literal null or a JsonError; any other outcome, a crash or a record that does not
// read back as written fails the run. The log's masking of the password gets the same bytes.
#include "core/contracts/BackendRecord.hpp"
#include "core/contracts/UserInfo.hpp"
#include "persistence/GameSerializationController.hpp"
#include "platform/data/Json.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace zeroin;

[[noreturn]] void Fail(const char* why, std::string_view text) {
    std::fprintf(stderr, "fuzz failure: %s\n%.*s\n", why, static_cast<int>(text.size()), text.data());
    std::abort();
}

template <class T> void Load(std::string_view text) {
    const auto kind = RecordKind::Of<T>();
    std::optional<RecordData> record;
    try {
        record = kind.Parse(text);
    } catch (const platform::JsonError&) {
        return;
    }
    if (!record) {
        return;
    }
    // What a load gives, a save writes; and that text must load as the same record.
    const std::string saved = record->ToJson(platform::JsonStyle::Indented);
    std::optional<RecordData> again;
    try {
        again = kind.Parse(saved);
    } catch (const platform::JsonError&) {
        Fail("a saved record does not load", saved);
    }
    if (!again || again->ToJson(platform::JsonStyle::Indented) != saved) {
        Fail("a saved record loads as another", saved);
    }
}

void Mask(std::string_view text) {
    const std::string masked = platform::MaskStringMember(std::string(text), "Password");
    platform::Json original;
    try {
        original = platform::ParseJson(text);
    } catch (const platform::JsonError&) {
        return;
    }
    if (!original.is_object() || !original.contains("Password") || !original["Password"].is_string()) {
        return;
    }
    platform::Json shown;
    try {
        shown = platform::ParseJson(masked);
    } catch (const platform::JsonError&) {
        Fail("masking broke the text", masked);
    }
    if (shown["Password"] != "********") {
        Fail("the password shows", masked);
    }
    original["Password"] = "********";
    if (shown != original) {
        Fail("masking changed another member", masked);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Load<GameSerializationController::GameData>(text);
    Load<GameSerializationController::SettingsData>(text);
    Load<UserInfo>(text);
    Mask(text);
    return 0;
}
