#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin::platform {

// One language's texts: each English text the player can see, mapped to the text to show. Texts built
// with numbers or names are keys with "{0}", "{1}" placeholders.
class StringTable {
public:
    // Reads a JSON object of strings; a missing or malformed file throws an AssetError naming it.
    static StringTable Load(const std::filesystem::path& file);

    // The translation, or the English text itself when the table has none.
    const std::string& Translate(const std::string& english) const;
    const std::map<std::string, std::string>& Entries() const { return entries; }

private:
    std::map<std::string, std::string> entries;
};

// The shipped tables ("<language>.json" in the strings folder, "en.json" among them) and the one that is
// shown. Until tables are loaded every text shows as written.
class Strings {
public:
    static void Load(const std::filesystem::path& folder);
    // Shows the table of a locale name ("de", "de_DE.UTF-8", "es-419"); one that none matches shows English.
    static void Select(std::string_view locale);
    // The language shown ("en" when nothing else matched).
    static const std::string& Language();
    // The shipped languages, sorted.
    static std::vector<std::string> Languages();

    // The shown language's text; without a translation the argument itself, so the reference lives as
    // long as the argument does.
    static const std::string& Translate(const std::string& english);
    // The key's translation with "{N}" replaced by the N-th argument.
    static std::string Format(const std::string& key, const std::vector<std::string>& args);
};

// "de" for "de_DE.UTF-8", "de-AT" or "DE"; "" for "C", "POSIX" or nothing.
std::string LanguageOfLocale(std::string_view locale);

// The placeholders ("{0}", "{1}") a text uses, sorted, each once.
std::vector<std::string> Placeholders(std::string_view text);

// The system's language preference as a locale name: LC_ALL, LC_MESSAGES or LANG on the desktop, the
// browser's language in a page.
std::string SystemLocale();

} // namespace zeroin::platform
