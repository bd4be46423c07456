/*
 * Checks the string tables that translate the game's texts, where the English text itself is the
 * key. One group of tests compares the shipped tables with each other and with the texts found in
 * the scene layout and the data assets, so an untranslated text is reported by name. The other
 * group exercises the Strings service: choosing a language from a locale name, translating,
 * filling placeholders and rejecting bad files. Strings keeps its loaded tables and selected
 * language between calls, so Load has to come before Select and Translate.
 */
#include "app/GameAssetTypes.hpp"
#include "backend/DefaultBackend.hpp"
#include "core/SettingsData.hpp"
#include "modes/BoosterData.hpp"
#include "modes/GameModeScriptable.hpp"
#include "platform/data/Json.hpp"
#include "platform/engine/Asset.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/ui/Strings.hpp"
#include "skins/GameSkinScriptable.hpp"
#include "tests/support/GameSession.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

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
    // Only the language part counts, in either letter case: what follows an underscore, hyphen,
    // dot or at sign is ignored, so "es_419.UTF-8@euro" gives es. A language without a table, such
    // as pt, falls back to English, as does an empty name.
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
    // The last case left English selected, so German is chosen again for the translations.
    platform::Strings::Select("de");
    EXPECT_EQ(platform::Strings::Translate("CANCEL"), "ABBRECHEN");
    // A text without an entry comes back unchanged.
    EXPECT_EQ(platform::Strings::Translate("no such text"), "no such text");
    EXPECT_EQ(platform::Strings::Format("SCORE {0}", {"12"}), "ERGEBNIS 12");
    // The translation may place the arguments in another order.
    EXPECT_EQ(platform::Strings::Format("I got {0} on {1}!", {"7", "Klassisch"}), "7 Punkte in Klassisch!");
    // Also leaves English selected at the end of the test, since the selection is shared state.
    platform::Strings::Select("en");
    // Arguments are placed by index, so {1} gives b and {0} gives a. {2} has no argument and {x}
    // is no number, and both stay as written. The pattern is in no table and is used as it is.
    EXPECT_EQ(platform::Strings::Format("{1}-{0}-{2}-{x}", {"a", "b"}), "b-a-{2}-{x}");
}

TEST(StringTablesTest, AMissingOrMalformedTableIsAnErrorNamingItsFile) {
    TempFolder folder;
    // A null English text means that en.json is not written at all. The error column is a part of
    // the message and not the whole; for NotJson only the file name is required, as the parser's
    // wording is left open.
    const struct {
        const char* name;
        const char* english;
        const char* german;
        const char* error;
    } cases[] = {
        {"NoEnglish", nullptr, R"({"A": "B"})", "en.json: the English string table is missing"},
        {"NotJson", R"({"A": "A"})", R"({"A": )", "de.json"},
        {"NotAnObject", R"({"A": "A"})", R"(["A"])", "de.json: expected an object"},
        {"NotAString", R"({"A": "A"})", R"({"A": 5})", "de.json: \"A\": expected a string"},
    };
    for (const auto& c : cases) {
        const auto at = folder.Path() / c.name;
        // The folder must exist first, because opening an output stream does not create it.
        std::filesystem::create_directories(at);
        if (c.english != nullptr) {
            // The temporary stream is closed at the end of the statement, so the content is on
            // disk before Load reads it.
            std::ofstream(at / "en.json") << c.english;
        }
        std::ofstream(at / "de.json") << c.german;
        try {
            platform::Strings::Load(at);
            // Reached only if Load returned normally. An exception of another type is not caught
            // here and fails the test too.
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const platform::AssetError& failure) {
            EXPECT_NE(std::string(failure.what()).find(c.error), std::string::npos)
                << c.name << ": " << failure.what();
        }
    }
    EXPECT_THROW(platform::Strings::Load(folder.Path() / "absent"), platform::AssetError);
}

} // namespace
} // namespace zeroin::testing
