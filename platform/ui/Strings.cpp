/*
 * Holds the translation tables and the language shown, and fills arguments into translated texts.
 * Load reads a folder of JSON files, one per language, and Select points at one of them. Translate
 * and Format then look texts up by their English wording, which is also the result when no
 * translation is found. The state is shared by the whole process and accessed without a lock.
 */
#include "platform/ui/Strings.hpp"

#include "platform/data/Json.hpp"
#include "platform/engine/Asset.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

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
    static Shipped shipped;
    return shipped;
}

} // namespace

StringTable StringTable::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw AssetError(file.string() + ": the string table cannot be read");
    }
    std::ostringstream text;
    text << in.rdbuf();
    StringTable table;
    try {
        const Json json = ParseJson(text.str());
        if (!json.is_object()) {
            throw AssetError("expected an object from English texts to their translations");
        }
        for (const auto& [key, value] : json.items()) {
            if (!value.is_string()) {
                throw AssetError("\"" + key + "\": expected a string");
            }
            table.entries.emplace(key, value.get<std::string>());
        }
    } catch (const std::exception& malformed) {
        throw AssetError(file.string() + ": " + malformed.what());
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
    // A folder that cannot be opened sets the error and gives no entries, so the loop is skipped
    // and the check below reports it.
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
    // Reached only when the files have been read and English is among them, so a failed load
    // leaves the previous tables in use.
    auto& current = Current();
    current.tables = std::move(tables);
    current.shown = nullptr;
    // Selects the earlier language again in the new tables, or English if it is no longer there.
    Select(current.language);
}

void Strings::Select(std::string_view locale) {
    auto& current = Current();
    // The locale may be a view of current.language, as when Load calls this, so it is read before
    // that string is assigned. "de-AT" looks for the table "de".
    const auto found = current.tables.find(LanguageOfLocale(locale));
    if (found != current.tables.end()) {
        current.language = found->first;
        current.shown = &found->second;
    } else {
        const auto english = current.tables.find(std::string(English));
        current.language = English;
        // Before the first load there is no English table either; the null pointer makes Translate
        // return its argument.
        current.shown = english != current.tables.end() ? &english->second : nullptr;
    }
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

// Replaces {0}, {1} and so on by position: "{1} of {0}" with the arguments 5 and 2 gives "2 of 5".
// Inserted arguments are not scanned for placeholders themselves.
std::string Strings::Format(const std::string& key, const std::vector<std::string>& args) {
    const std::string& format = Translate(key);
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t close = format[i] == '{' ? format.find('}', i) : std::string::npos;
        if (close != std::string::npos) {
            const std::string_view digits(format.data() + i + 1, close - i - 1);
            const bool index = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) != 0;
            });
            if (index && std::stoul(std::string(digits)) < args.size()) {
                out += args[std::stoul(std::string(digits))];
                i = close + 1;
                continue;
            }
        }
        // Ordinary characters land here, and so does a brace that is unclosed, holds no plain
        // number or exceeds the arguments: with one argument, "{3}" stays as written.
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
