#include "app/GameAssetTypes.hpp"
#include "backend/DefaultBackend.hpp"
#include "core/SettingsData.hpp"
#include "modes/BoosterData.hpp"
#include "modes/GameModeScriptable.hpp"
#include "platform/data/Json.hpp"
#include "platform/engine/Asset.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/AuthoredFile.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/SystemLocale.hpp"
#include "skins/GameSkinScriptable.hpp"
#include "tests/support/GameSession.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace zeroin::testing {
namespace {

// The path is built on the first call and kept in a static, so the returned reference stays valid.
const std::filesystem::path& StringsFolder() {
    static const auto folder = platform::AssetDatabase::DefaultFolder() / "strings";
    return folder;
}

platform::StringTable Shipped(const std::string& language) {
    return platform::StringTable::Load(StringsFolder() / (language + ".json"));
}

// Every shipped table translates exactly the English table's texts, each with the same placeholders.
TEST(StringTablesTest, EveryShippedTableHasEveryEnglishTextWithItsPlaceholders) {
    // English is loaded separately as the reference, and its own file also passes through the
    // loop. Two passes are needed per table: the first finds English keys the table lacks, the
    // second finds keys that English lacks.
    const auto english = Shipped("en");
    std::size_t tables = 0;
    for (const auto& file : std::filesystem::directory_iterator(StringsFolder())) {
        const auto language = file.path().stem().string();
        const auto table = platform::StringTable::Load(file.path());
        ++tables;
        for (const auto& [key, text] : english.Entries()) {
            const auto found = table.Entries().find(key);
            if (found == table.Entries().end()) {
                ADD_FAILURE() << language << ": no translation of \"" << key << "\"";
                // There is no entry to look at, so the checks below must be skipped: found is the
                // end iterator.
                continue;
            }
            EXPECT_FALSE(found->second.empty()) << language << ": \"" << key << "\"";
            // The key serves as the English text here, which holds because the last loop requires
            // the English table to map each key to itself.
            EXPECT_EQ(platform::Placeholders(found->second), platform::Placeholders(key))
                << language << ": \"" << key << "\"";
        }
        for (const auto& [key, text] : table.Entries()) {
            EXPECT_EQ(english.Entries().count(key), 1U)
                << language << ": \"" << key << "\" is no English text";
        }
    }
    // Guards against a folder with too few tables, where the loop would have little to compare and
    // still pass.
    EXPECT_GE(tables, 3U);
    for (const auto& [key, text] : english.Entries()) {
        EXPECT_EQ(text, key) << "the English table shows its keys as they are";
    }
}

// Walks the whole layout tree and gathers the shown strings into a set, so repeated texts count
// once. A node such as {"text": {"text": "OK"}} yields OK.
void CollectSceneTexts(const platform::Json& node, std::set<std::string>& out) {
    if (node.is_object()) {
        for (const char* holder : {"text", "input"}) {
            const auto found = node.find(holder);
            // The same word names both the holder and the string inside it. On reaching the inner
            // object of the example, its "text" is a string and not an object, so it is passed
            // over here.
            if (found != node.end() && found->is_object()) {
                for (const char* member : {"text", "placeholder"}) {
                    if (found->contains(member)) {
                        out.insert((*found)[member].get<std::string>());
                    }
                }
            }
        }
    }
    // Covers arrays as well as objects; for an object the loop visits the member values. Plain
    // values end the recursion.
    if (node.is_structured()) {
        for (const auto& child : node) {
            CollectSceneTexts(child, out);
        }
    }
}

// The cast matters: isalpha is undefined for negative values, which bytes of multi-byte characters
// can be where char is signed. A text such as "12" gives false.
bool HasLetters(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// What the layout and the authored data put on the screen is all in the English table.
TEST(StringTablesTest, EveryAuthoredTextIsInTheEnglishTable) {
    std::set<std::string> texts;
    std::ifstream scene(platform::AssetDatabase::DefaultFolder() / "scenes" / "Game.json");
    std::stringstream layout;
    layout << scene.rdbuf();
    CollectSceneTexts(platform::ParseJson(layout.str()), texts);
    // If the layout's structure changed and the walk found next to nothing, the check at the end
    // would pass without testing much. This stops the test instead.
    ASSERT_GT(texts.size(), 40U);

    platform::AssetDatabase assets;
    RegisterGameAssetTypes(assets);
    assets.LoadFolder(platform::AssetDatabase::DefaultFolder() / "data");
    for (const auto* settings : assets.LoadAll<SettingsData>()) {
        texts.insert(settings->TipsText.begin(), settings->TipsText.end());
        texts.insert(settings->CreditsNames.begin(), settings->CreditsNames.end());
    }
    for (const auto* mode : assets.LoadAll<GameModeScriptable>()) {
        texts.insert(mode->Name());
    }
    for (const auto* skin : assets.LoadAll<GameSkinScriptable>()) {
        texts.insert(skin->Name());
    }
    for (const auto* booster : assets.LoadAll<BoosterData>()) {
        texts.insert(booster->Name());
        texts.insert(booster->Description);
    }
    for (const auto* backend : assets.LoadAll<DefaultBackend>()) {
        // The list holds pointers, so the status strings are not copied until they are inserted.
        // It is written out by hand: a new status has to be added here to be covered.
        for (const auto* status :
             {&backend->StatusSignedIn, &backend->StatusSignedOut, &backend->StatusNotValidEmailAddress,
              &backend->StatusNotValidDisplayName, &backend->StatusUserNameTaken,
              &backend->StatusUserNotRecognized, &backend->StatusUserLocked, &backend->StatusRegistering,
              &backend->StatusRegistrationSuccess, &backend->StatusRegistrationFailed,
              &backend->StatusAuthenticating, &backend->StatusAuthenticationSuccess,
              &backend->StatusAuthenticationFailed, &backend->StatusDeletingAccount,
              &backend->StatusAccountDeleted, &backend->StatusAccountNotDeleted}) {
            texts.insert(*status);
        }
    }
    const auto english = Shipped("en");
    for (const auto& text : texts) {
        // Paths of the layout's references, numbers and signs are not shown as words.
        if (HasLetters(text) && text.rfind("Game/", 0) != 0) {
            EXPECT_EQ(english.Entries().count(text), 1U) << "\"" << text << "\" is in no string table";
        }
    }
}

TEST(StringTablesTest, ALocaleNamePicksItsLanguageAndAnyOtherEnglish) {
    platform::Strings::Load(StringsFolder());
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {{"de_DE.UTF-8", "de"},
                 {"de-AT", "de"},
                 {"es_419.UTF-8@euro", "es"},
                 {"ES", "es"},
                 {"pt_BR.UTF-8", "en"},
                 {"C", "en"},
                 {"POSIX", "en"},
                 {"", "en"}};
    for (const auto& c : cases) {
        platform::Strings::Select(c.locale);
        EXPECT_EQ(platform::Strings::Language(), c.language) << c.locale;
    }
    platform::Strings::Select("de");
    EXPECT_EQ(platform::Strings::Translate("CANCEL"), "ABBRECHEN");
    EXPECT_EQ(platform::Strings::Translate("no such text"), "no such text");
    EXPECT_EQ(platform::Strings::Format("SCORE {0}", {"12"}), "ERGEBNIS 12");
    // The translation may place the arguments in another order.
    EXPECT_EQ(platform::Strings::Format("I got {0} on {1}!", {"7", "Klassisch"}), "7 Punkte in Klassisch!");
    platform::Strings::Select("en");
    EXPECT_EQ(platform::Strings::Format("{1}-{0}-{2}-{x}", {"a", "b"}), "b-a-{2}-{x}");
    // Texts from code are not checked as tables are: braces that place nothing stay as written.
    EXPECT_EQ(platform::Strings::Format("{99999999999999999999}{00}{}{0", {"a"}),
              "{99999999999999999999}{00}{}{0");
}

// The environment as the process would see it, and the platform's own list, to the language shown.
TEST(StringTablesTest, TheSystemsLanguageIsTheFirstShippedOneOfItsPreferences) {
    platform::Strings::Load(StringsFolder());
    using Environment = std::map<std::string, std::string>;
    const struct {
        const char* name;
        Environment environment;
        std::vector<std::string> platform;
        const char* language;
    } cases[] = {
        {"LangAlone", {{"LANG", "de_DE.UTF-8"}}, {}, "de"},
        {"LcMessagesOverLang", {{"LC_MESSAGES", "es_ES"}, {"LANG", "de_DE"}}, {}, "es"},
        {"LcAllOverLcMessages", {{"LC_ALL", "de_AT"}, {"LC_MESSAGES", "es_ES"}}, {}, "de"},
        {"AnEmptyLcAllCountsAsUnset", {{"LC_ALL", ""}, {"LANG", "es_MX"}}, {}, "es"},
        {"LanguageOverTheLocale", {{"LANGUAGE", "es"}, {"LANG", "de_DE.UTF-8"}}, {}, "es"},
        {"LanguagesFirstShippedWins", {{"LANGUAGE", "fr:pt_BR:de:es"}, {"LANG", "en_US"}}, {}, "de"},
        {"EmptyEntriesAreSkipped", {{"LANGUAGE", "::es:"}, {"LANG", "en_GB"}}, {}, "es"},
        {"TheLocaleAfterTheLanguages", {{"LANGUAGE", "fr:it"}, {"LANG", "de_CH"}}, {}, "de"},
        {"NoShippedOneIsEnglish", {{"LANGUAGE", "fr"}, {"LANG", "pt_BR"}}, {"de"}, "en"},
        {"LanguageIgnoredUnderC", {{"LANGUAGE", "de"}, {"LANG", "C"}}, {"es"}, "en"},
        {"LanguageIgnoredUnderCUtf8",
         {{"LANGUAGE", "de"}, {"LC_ALL", "C.UTF-8"}, {"LANG", "es_ES"}},
         {},
         "en"},
        {"LanguageIgnoredUnderPosix", {{"LANGUAGE", "de"}, {"LC_MESSAGES", "POSIX"}}, {}, "en"},
        {"NoLocaleAsksThePlatform", {{"LANGUAGE", "de"}}, {"fr_FR", "es_419"}, "es"},
        {"NothingAtAllIsEnglish", {}, {}, "en"},
    };
    for (const auto& c : cases) {
        const auto environment = [&c](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found != c.environment.end() ? found->second.c_str() : nullptr;
        };
        platform::Strings::Select(platform::LocalesOf(environment, [&c] { return c.platform; }));
        EXPECT_EQ(platform::Strings::Language(), c.language) << c.name;
    }
    platform::Strings::Select("en");
}

// What a table may be refused for, each in a folder of its own, with the tables shown before kept.
TEST(StringTablesTest, ATableThatCannotBeShownIsRefusedNamingItsFileAndText) {
    platform::Strings::Load(StringsFolder());
    platform::Strings::Select("de");
    TempFolder folder;
    const std::string english = R"({"A": "A", "SCORE {0}": "SCORE {0}", "{0} of {1}": "{0} of {1}"})";
    // Valid JSON had it been read: the size alone refuses it.
    const std::string oversized = "[" + std::string(platform::MaxAuthoredFileBytes, ' ') + "]";
    const std::string tooDeep = std::string(65, '[') + std::string(65, ']');
    const struct {
        const char* name;
        std::optional<std::string> english;
        std::optional<std::string> german; // none: a named pipe with no writer
        std::string error;
    } cases[] = {
        {"NoEnglish", std::nullopt, R"({"A": "B"})", "en.json: the English string table is missing"},
        {"NotJson", english, R"({"A": )", "de.json: not valid JSON"},
        {"NotAnObject", english, R"(["A"])", "de.json: expected an object"},
        {"NotAString", english, R"({"A": 5})", "de.json: \"A\": expected a string"},
        {"APipe", english, std::nullopt, "de.json is not a regular file"},
        {"Oversized", english, oversized, "de.json is larger than 4194304 bytes"},
        {"ALongText", english, R"({"A": "ü)" + std::string(platform::MaxTextBytes, 'x') + R"("})",
         "de.json: the text \"ü" + std::string(38, 'x') + "...\" is 4098 bytes long, more than 4096"},
        // Named by its start, cut before the character the 40th byte falls in.
        {"ALongKey", english,
         R"({"ü)" + std::string(37, 'x') + "ü" + std::string(platform::MaxTextBytes, 'x') + R"(": "A"})",
         "de.json: the text \"ü" + std::string(37, 'x') + "...\" is 4137 bytes long, more than 4096"},
        {"TooDeep", english, R"({"A": )" + tooDeep + "}", "de.json: not valid JSON: nested deeper than 64"},
        {"AnIndexPastNine", english, R"({"SCORE {0}": "ERGEBNIS {99999999999999999999}"})",
         "de.json: \"SCORE {0}\": the placeholder {99999999999999999999} is not one of {0} to {9}"},
        {"AnIndexWithALeadingZero", english, R"({"SCORE {0}": "ERGEBNIS {00}"})",
         "de.json: \"SCORE {0}\": the placeholder {00} is not one of {0} to {9}"},
        {"AnEnglishIndexPastNine", R"({"{10}": "{10}"})", "{}", "en.json: \"{10}\": the placeholder {10}"},
        {"AnotherArgument", english, R"({"SCORE {0}": "ERGEBNIS {1}"})",
         "de.json: \"SCORE {0}\": the text \"ERGEBNIS {1}\" has the placeholders {1}, the English text {0}"},
        {"AnArgumentLeftOut", english, R"({"{0} of {1}": "{1} von"})",
         "de.json: \"{0} of {1}\": the text \"{1} von\" has the placeholders {1}, the English text {0}, {1}"},
        {"APlaceholderAdded", english, R"({"A": "B {0}"})",
         "de.json: \"A\": the text \"B {0}\" has the placeholders {0}, the English text none"},
    };
    for (const auto& c : cases) {
        const auto at = folder.Path() / c.name;
        std::filesystem::create_directories(at);
        if (c.english) {
            std::ofstream(at / "en.json") << *c.english;
        }
        if (c.german) {
            std::ofstream(at / "de.json") << *c.german;
        } else {
            ASSERT_EQ(::mkfifo((at / "de.json").c_str(), 0600), 0) << std::strerror(errno);
        }
        try {
            platform::Strings::Load(at);
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const platform::AssetError& failure) {
            EXPECT_NE(std::string(failure.what()).find((at / c.error).string()), std::string::npos)
                << c.name << ": " << failure.what();
        }
        EXPECT_EQ(platform::Strings::Translate("CANCEL"), "ABBRECHEN") << c.name;
    }
    EXPECT_THROW(platform::Strings::Load(folder.Path() / "absent"), platform::AssetError);
    platform::Strings::Select("en");
}

} // namespace
} // namespace zeroin::testing
