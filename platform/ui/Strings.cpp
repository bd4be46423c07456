#include "platform/ui/Strings.hpp"

#include "platform/data/Json.hpp"
#include "platform/engine/Asset.hpp"
#include "platform/engine/AuthoredFile.hpp"
#include "platform/engine/EngineContext.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <set>

namespace zeroin::platform {

namespace {

constexpr std::string_view English = "en";

struct Shipped {
    std::map<std::string, StringTable> tables;
    // Points into the tables map, so it has to be set again when that map is replaced.
    const StringTable* shown = nullptr;
    std::string language{English};
};

Shipped& Current() {
    return EngineContext::Current().Slot<Shipped>();
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The argument "{N}" places, for the text between the braces: N up to MaxPlaceholder, written without
// leading zeros. Other braces place nothing.
std::optional<std::size_t> PlaceholderIndex(std::string_view between) {
    if (!AllDigits(between) || (between.size() > 1 && between.front() == '0')) {
        return std::nullopt;
    }
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(between.data(), between.data() + between.size(), index);
    if (error != std::errc() || index > MaxPlaceholder) {
        return std::nullopt;
    }
    return index;
}

std::string Listed(const std::vector<std::string>& placeholders) {
    std::string list;
    for (const auto& placeholder : placeholders) {
        list += (list.empty() ? "" : ", ") + placeholder;
    }
    return list.empty() ? "none" : list;
}

// The start of a text, cut where a character begins, to name a text too long to be shown whole.
std::string Opening(std::string_view text) {
    std::size_t cut = std::min<std::size_t>(text.size(), 40);
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + (cut < text.size() ? "..." : "");
}

void CheckLength(const std::string& text) {
    if (text.size() > MaxTextBytes) {
        std::string problem = "the text \"" + Opening(text) + "\" is ";
        problem.append(std::to_string(text.size())).append(" bytes long, more than ");
        throw AssetError(problem.append(std::to_string(MaxTextBytes)));
    }
}

// A translation places exactly the arguments its English text does, each a small index.
void CheckPlaceholders(const std::string& english, const std::string& text) {
    const auto placed = Placeholders(text);
    for (const auto& placeholder : placed) {
        const std::string_view between(placeholder.data() + 1, placeholder.size() - 2);
        if (AllDigits(between) && !PlaceholderIndex(between)) {
            std::string problem = "\"" + english + "\": the placeholder ";
            problem.append(placeholder).append(" is not one of {0} to {");
            throw AssetError(problem.append(std::to_string(MaxPlaceholder)).append("}"));
        }
    }
    if (const auto expected = Placeholders(english); placed != expected) {
        std::string problem = "\"" + english + "\": the text \"" + text + "\" has the placeholders ";
        throw AssetError(
            problem.append(Listed(placed)).append(", the English text ").append(Listed(expected)));
    }
}

} // namespace

StringTable StringTable::Load(const std::filesystem::path& file) {
    const Json json = ReadAuthoredJson(file);
    StringTable table;
    try {
        if (!json.is_object()) {
            throw AssetError("expected an object from English texts to their translations");
        }
        for (const auto& [key, value] : json.items()) {
            if (!value.is_string()) {
                throw AssetError("\"" + key + "\": expected a string");
            }
            const auto& text = value.get_ref<const std::string&>();
            CheckLength(key);
            CheckLength(text);
            CheckPlaceholders(key, text);
            table.entries.emplace(key, text);
        }
    } catch (const AssetError& refused) {
        throw AssetError(file.string() + ": " + refused.what());
    }
    return table;
}

// The result refers either to the table or to the argument itself, so it must not be kept longer
// than either.
const std::string& StringTable::Translate(const std::string& english) const {
    const auto found = entries.find(english);
    return found != entries.end() ? found->second : english;
}

void Strings::Load(const std::filesystem::path& folder) {
    std::map<std::string, StringTable> tables;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".json") {
            tables.emplace(entry.path().stem().string(), StringTable::Load(entry.path()));
        }
    }
    if (error) {
        throw AssetError(folder.string() + ": the string tables cannot be listed: " + error.message());
    }
    if (tables.count(std::string(English)) == 0) {
        throw AssetError((folder / "en.json").string() + ": the English string table is missing");
    }
    auto& current = Current();
    current.tables = std::move(tables);
    current.shown = nullptr;
    Select(std::string_view(current.language));
}

void Strings::Select(std::string_view locale) {
    Select(std::vector<std::string>{std::string(locale)});
}

void Strings::Select(const std::vector<std::string>& locales) {
    auto& current = Current();
    for (const auto& locale : locales) {
        const auto found = current.tables.find(LanguageOfLocale(locale));
        if (found != current.tables.end()) {
            current.language = found->first;
            current.shown = &found->second;
            return;
        }
    }
    const auto english = current.tables.find(std::string(English));
    current.language = English;
    current.shown = english != current.tables.end() ? &english->second : nullptr;
}

const std::string& Strings::Language() {
    return Current().language;
}

std::vector<std::string> Strings::Languages() {
    std::vector<std::string> languages;
    for (const auto& [language, table] : Current().tables) {
        languages.push_back(language);
    }
    return languages;
}

const std::string& Strings::Translate(const std::string& english) {
    const auto* shown = Current().shown;
    return shown != nullptr ? shown->Translate(english) : english;
}

std::string Strings::Format(const std::string& key, const std::vector<std::string>& args) {
    const std::string& format = Translate(key);
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t close = format[i] == '{' ? format.find('}', i) : std::string::npos;
        if (close != std::string::npos) {
            const auto index = PlaceholderIndex(std::string_view(format).substr(i + 1, close - i - 1));
            if (index && *index < args.size()) {
                out += args[*index];
                i = close + 1;
                continue;
            }
        }
        out += format[i];
        ++i;
    }
    return out;
}

// Keeps the leading letters in lower case: "de_DE.UTF-8" gives "de". The C and POSIX locales name
// no language and give an empty result, for which Select falls back to English.
std::string LanguageOfLocale(std::string_view locale) {
    std::string language;
    for (const char c : locale) {
        if (std::isalpha(static_cast<unsigned char>(c)) == 0) {
            break;
        }
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return language == "c" || language == "posix" ? "" : language;
}

// The set drops repeats and sorts: "{1} {0} {1}" gives "{0}" and "{1}". Unlike Format, it accepts
// other text than digits between the braces.
std::vector<std::string> Placeholders(std::string_view text) {
    std::set<std::string> found;
    std::size_t open = text.find('{');
    while (open != std::string_view::npos) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) {
            break;
        }
        found.emplace(text.substr(open, close - open + 1));
        open = text.find('{', close);
    }
    return {found.begin(), found.end()};
}

} // namespace zeroin::platform
