#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin::platform {

// The highest argument a text may place: "{0}" to "{9}" cover every text, and a bound read at load keeps
// an authored "{99999999999999999999}" from failing at every frame it is drawn in.
inline constexpr std::size_t MaxPlaceholder = 9;
// The longest text a table may hold, ten times the longest shipped: one far longer is a mistake that
// would be laid out again on every frame it is drawn in.
inline constexpr std::size_t MaxTextBytes = 4096;

// One language's texts: each English text the player can see, mapped to the text to show. Texts built
// with numbers or names are keys with "{0}", "{1}" placeholders.
class StringTable {
public:
    // Reads a JSON object of strings as an authored file. A missing or malformed file, a text longer
    // than MaxTextBytes, a placeholder beyond MaxPlaceholder, or a text whose placeholders are not its
    // English key's, throws an AssetError naming the file (and the text).
    static StringTable Load(const std::filesystem::path& file);

    // The translation, or the English text itself when the table has none.
    const std::string& Translate(const std::string& english) const;
    const std::map<std::string, std::string>& Entries() const { return entries; }

private:
    std::map<std::string, std::string> entries;
};

// The shipped tables ("<language>.json" in the strings folder, "en.json" among them) and the one that is
// shown, kept in the engine's context. Until tables are loaded every text shows as written.
class Strings {
public:
    // A table that cannot be loaded refuses them all and leaves the ones shown before.
    static void Load(const std::filesystem::path& folder);
    // Shows the table of a locale name ("de", "de_DE.UTF-8", "es-419"); one that none matches shows English.
    static void Select(std::string_view locale);
    // Shows the table of the first locale, most wanted first, whose language is shipped; else English.
    static void Select(const std::vector<std::string>& locales);
    // The language shown ("en" when nothing else matched).
    static const std::string& Language();
    // The shipped languages, sorted.
    static std::vector<std::string> Languages();

    // The shown language's text; without a translation the argument itself, so the reference lives as
    // long as the argument does.
    static const std::string& Translate(const std::string& english);
    // The key's translation with "{N}" replaced by the N-th argument; any other braces stay as written.
    static std::string Format(const std::string& key, const std::vector<std::string>& args);
};

// "de" for "de_DE.UTF-8", "de-AT" or "DE"; "" for "C", "POSIX" or nothing.
std::string LanguageOfLocale(std::string_view locale);

// The placeholders ("{0}", "{1}") a text uses, sorted, each once.
std::vector<std::string> Placeholders(std::string_view text);

} // namespace zeroin::platform
