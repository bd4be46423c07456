#include "app/ShareNoticeView.hpp"
#include "core/SettingsData.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/Text.hpp"
#include "tests/frontend/FrontEndFixture.hpp"
#include "ui/LanguageUiController.hpp"

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zeroin::testing {
namespace {

// The desktop's locale, and the list of languages wanted before it, as the game finds them at start.
class LocaleOf {
protected:
    explicit LocaleOf(const char* locale, const char* languages = "") {
        setenv("LC_ALL", locale, 1);
        setenv("LANGUAGE", languages, 1);
    }
    ~LocaleOf() {
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("LANGUAGE");
    }
};

class GermanDesktop : protected LocaleOf, public FrontEndFixture {
protected:
    GermanDesktop() : LocaleOf("de_DE.UTF-8") {}
};

class SpanishBeforeGerman : protected LocaleOf, public FrontEndFixture {
protected:
    SpanishBeforeGerman() : LocaleOf("de_DE.UTF-8", "fr:es") {}
};

// No locale in the environment, so the platform's list decides: SDL's, which on this desktop it reads
// from LANGUAGE (that the environment's own rule sets aside without a locale).
class NoLocaleButALanguageList {
protected:
    NoLocaleButALanguageList() {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            if (const char* value = std::getenv(name)) {
                saved.emplace_back(name, value);
            }
            unsetenv(name);
        }
        setenv("LANGUAGE", "es", 1);
    }
    ~NoLocaleButALanguageList() {
        unsetenv("LANGUAGE");
        for (const auto& [name, value] : saved) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> saved;
};

class PlatformLocales : protected NoLocaleButALanguageList, public FrontEndFixture {};

using LanguageTest = FrontEndFixture;

TEST_F(GermanDesktop, AGermanLocaleShowsTheGermanTexts) {
    ToGameMenu();
    EXPECT_EQ(platform::Strings::Language(), "de");
    EXPECT_EQ(Get<platform::Text>("Game/PlayArea/ScoreLabel").Shown(), "ERGEBNIS");
    EXPECT_EQ(Get<platform::Text>("Game/PlayArea/ModeChanger/Label").Shown(), "Klassisch");
    // The layout and the code keep the English text; only what is drawn is German.
    EXPECT_EQ(Get<platform::Text>("Game/PlayArea/ScoreLabel").GetText(), "SCORE");
    // The screenshots are for a person to look at; the checks around them read the text objects.
    Screenshot("game-menu-de");

    // The first tile starts the play and Restart ends it, which is the shortest way to the results
    // screen.
    Tap(Tile(0));
    Tap("Game/InGame/Restart");
    Frames(20);
    ASSERT_EQ(game->GameState.Value(), GameStateType::Results);
    // The points are read from the game, so only the translated word around them is fixed here.
    EXPECT_EQ(Get<platform::Text>("Game/Results/Score").Shown(), "ERGEBNIS " + std::to_string(game->Score));
    EXPECT_EQ(Get<platform::Text>("Game/Results/Title").Shown(), "SPIEL VORBEI");
    Screenshot("results-de");
}

// What the browser page posts (where a share went, a storage that keeps nothing) shows in the notice
// in the player's language, as the desktop share's texts do; an empty notice shows nothing.
TEST_F(GermanDesktop, APostedNoticeShowsInTheShownLanguage) {
    ToGameMenu();
    const struct {
        const char* english;
        const char* shown;
    } cases[] = {
        {"The browser's storage is full: new progress is not being saved.",
         "Der Speicher des Browsers ist voll: neuer Fortschritt wird nicht gespeichert."},
        {"The game is open in another tab: progress made here is not saved.",
         "Das Spiel ist in einem anderen Tab geöffnet: Fortschritt hier wird nicht gespeichert."},
        {"Text copied to the clipboard. The picture is in your downloads.",
         "Text in die Zwischenablage kopiert. Das Bild ist in deinen Downloads."},
    };
    for (const auto& c : cases) {
        engine.GetApplication().PostNotice(c.english);
        Run(0.5F);
        EXPECT_TRUE(Shown("Game/ShareNotice/Text")) << c.english;
        EXPECT_EQ(Get<platform::Text>("Game/ShareNotice/Text").Shown(), c.shown);
    }
    Run(static_cast<float>(ShareNoticeView::ShowSeconds) + 0.5F);
    EXPECT_FALSE(Shown("Game/ShareNotice"));
    engine.GetApplication().PostNotice("");
    Run(0.5F);
    EXPECT_FALSE(Shown("Game/ShareNotice"));
}

TEST_F(SpanishBeforeGerman, TheFirstShippedLanguageOfTheListIsShown) {
    ToGameMenu();
    EXPECT_EQ(platform::Strings::Language(), "es");
    EXPECT_EQ(Get<platform::Text>("Game/PlayArea/ModeChanger/Label").Shown(), "Clásico");
}

TEST_F(PlatformLocales, WithoutALocaleThePlatformsPreferredOneIsShown) {
    ToGameMenu();
    EXPECT_EQ(platform::Strings::Language(), "es");
}

TEST_F(LanguageTest, TheMenuButtonStepsThroughTheLanguagesAndBackToTheSystems) {
    ToGameMenu();
    Tap("Game/GameMenu/Settings");
    Frames(20);
    ASSERT_EQ(game->GameState.Value(), GameStateType::MainMenu);
    // The reference is kept over all steps: the same label has to change its language in place,
    // without the menu being opened again.
    auto& label = Get<platform::Text>("Game/MainMenu/Language/Label");
    EXPECT_EQ(label.Shown(), "LANGUAGE: SYSTEM");
    // Each row is what one tap must lead to, so the order of the rows is the order of the button.
    // The walk begins at the system's language, and the empty code in the last row means back to
    // it. That row expects English, so the locale this test runs under must not select German or
    // Spanish.
    const struct {
        const char* chosen;
        const char* label;
        const char* title;
    } steps[] = {
        {"de", "SPRACHE: DEUTSCH", "MENÜ"},
        {"en", "LANGUAGE: ENGLISH", "MENU"},
        {"es", "IDIOMA: ESPAÑOL", "MENÚ"},
        {"", "LANGUAGE: SYSTEM", "MENU"},
    };
    for (const auto& step : steps) {
        Tap("Game/MainMenu/Language");
        Frames(2);
        EXPECT_EQ(settings->Language.Value(), step.chosen);
        EXPECT_EQ(label.Shown(), step.label);
        EXPECT_EQ(Get<platform::Text>("Game/MainMenu/Title").Shown(), step.title) << step.chosen;
        // The empty code would leave the file name without an ending, so it is written as
        // main-menu-system.
        Screenshot(std::string("main-menu-") + (*step.chosen != '\0' ? step.chosen : "system"));
    }
}

// What the code puts into a text at run time, besides what the layout has in it.
struct Filled {
    // The scene path of the text object whose rectangle and style the texts are measured against.
    const char* path;
    // A function and not a finished list, because it is called again after each change of
    // language: what it formats or translates must come out in the language being checked.
    std::function<std::vector<std::string>(const SettingsData&)> texts;
};

// Wraps the one formatted text in a list, so that an entry of the table can return it directly.
// The text is already in the selected language, and the check passes it through Translate once
// more, so it has to come back from there unchanged.
std::vector<std::string> Formatted(const std::string& key, const std::vector<std::string>& args) {
    return {platform::Strings::Format(key, args)};
}

// Goes depth first and adds an object before its children. Input fields are left out themselves,
// but their children are still visited. The pointers are borrowed from the scene and hold only as
// long as its objects do.
void CollectTexts(platform::SceneObject& object, std::vector<platform::SceneObject*>& out) {
    if (object.GetComponent<platform::Text>() != nullptr &&
        object.GetComponent<platform::InputField>() == nullptr) {
        out.push_back(&object);
    }
    for (auto* child : object.Children()) {
        CollectTexts(*child, out);
    }
}

// Every text of every screen, in every shipped language, fits its rectangle with the real font: no word
// sticks out at the sides or has to be drawn much smaller, and no line falls outside at the top or bottom.
TEST_F(LanguageTest, EveryTextFitsItsPlaceInEveryLanguage) {
    ToGameMenu();
    std::vector<platform::SceneObject*> objects;
    for (auto* root : engine.Objects()) {
        CollectTexts(*root, objects);
    }
    ASSERT_GT(objects.size(), 50U);
    const std::vector<Filled> filled{
        {"Game/Splash/Tip", [](const SettingsData& s) { return s.TipsText; }},
        {"Game/MainMenu/Name1", [](const SettingsData& s) { return s.CreditsNames; }},
        {"Game/PlayArea/ModeChanger/Label",
         [](const SettingsData&) {
             return std::vector<std::string>{"Classic", "Survival"};
         }},
        {"Game/SkinsMenu/SkinName",
         [](const SettingsData&) {
             return std::vector<std::string>{"Daybreak", "Midnight", "Candy"};
         }},
        {"Game/Results/Booster1/Name",
         [](const SettingsData&) {
             return std::vector<std::string>{"Extra Life", "Extra Time", "Head Start"};
         }},
        {"Game/Results/Booster1/Description",
         [](const SettingsData&) {
             return std::vector<std::string>{"One more life: survive one overshoot.",
                                             "Ten more seconds on the clock.",
                                             "Start the next play with 6 points."};
         }},
        {"Game/Results/Score", [](const SettingsData&) { return Formatted("SCORE {0}", {"9999"}); }},
        {"Game/Results/Booster1/Buy/Label",
         [](const SettingsData&) { return Formatted("NEED {0}", {"999"}); }},
        {"Game/Results/NewBest/Text",
         [](const SettingsData&) {
             return Formatted("NEW BEST!  {0} \u2192 {1}", {"999", "1000"});
         }},
        {"Game/Leaderboards/Mode",
         [](const SettingsData&) {
             return Formatted("Global: {0}", {platform::Strings::Translate("Survival")});
         }},
        {"Game/ShareCard/Score",
         [](const SettingsData&) {
             auto texts = Formatted("I got {0} on {1}!", {"999", platform::Strings::Translate("Survival")});
             const auto invite = Formatted("Play {0} with me!", {platform::Strings::Translate("Survival")});
             texts.insert(texts.end(), invite.begin(), invite.end());
             return texts;
         }},
        {"Game/ShareCard/Dare",
         [](const SettingsData&) { return std::vector<std::string>{"Tap the tiles down to exactly zero."}; }},
        {"Game/MainMenu/Language/Label",
         [](const SettingsData&) {
             std::vector<std::string> labels;
             for (const char* name : {"SYSTEM", "ENGLISH", "GERMAN", "SPANISH"}) {
                 labels.push_back(
                     platform::Strings::Format("LANGUAGE: {0}", {platform::Strings::Translate(name)}));
             }
             return labels;
         }},
        {"Game/MainMenu/Music/Label", [](const SettingsData&) { return Formatted("MUSIC {0}%", {"100"}); }},
        {"Game/MainMenu/Effects/Label",
         [](const SettingsData&) { return Formatted("EFFECTS {0}%", {"100"}); }},
        {"Game/MainMenu/Motion/Label",
         [](const SettingsData&) {
             return std::vector<std::string>{"MOTION: FULL", "MOTION: REDUCED"};
         }},
        {"Game/MainMenu/SignIn/Status",
         [](const SettingsData&) {
             return std::vector<std::string>{"USER TEMPORARILY LOCKED!", "SIGN IN SUCCESS, ALL GOOD!",
                                             "USERNAME IS TAKEN!", "REGISTRATION FAILED!"};
         }},
        {"Game/MainMenu/DeleteAccount/Status",
         [](const SettingsData&) {
             return std::vector<std::string>{"ACCOUNT NOT DELETED, TRY AGAIN", "DELETING YOUR ACCOUNT..."};
         }},
    };
    constexpr float Slack = 1.0F;
    constexpr float MinShrink = 0.8F;
    for (const auto& language : platform::Strings::Languages()) {
        platform::Strings::Select(language);
        const auto check = [&](platform::SceneObject& object, const std::string& text,
                               const std::string& where) {
            const auto& style = object.GetComponent<platform::Text>()->Style();
            const auto rect = object.GetComponent<platform::RectTransform>()->WorldRect();
            const auto shown = platform::Strings::Translate(text);
            for (const auto& piece : platform::LayoutText(platform::ParseTextMarkup(shown), rect, style,
                                                          platform::Text::Measure())) {
                const bool inside =
                    piece.box.x >= rect.x - Slack && piece.box.x + piece.box.w <= rect.x + rect.w + Slack &&
                    piece.box.y >= rect.y - Slack && piece.box.y + piece.box.h <= rect.y + rect.h + Slack;
                // Drawn smaller to fit, a little at most: a translation that needs more is too long.
                EXPECT_GE(piece.fontSize, style.fontSize * MinShrink)
                    << language << ": " << where << ": \"" << piece.text << "\" is too long for " << rect.w;
                EXPECT_TRUE(inside) << language << ": " << where << ": \"" << piece.text << "\" of \""
                                    << shown << "\" is " << piece.box.w << " x " << piece.box.h << " in "
                                    << rect.w << " x " << rect.h;
            }
        };
        for (auto* object : objects) {
            check(*object, object->GetComponent<platform::Text>()->GetText(), object->Name());
        }
        for (const auto& slot : filled) {
            for (const auto& text : slot.texts(*settings)) {
                check(Object(slot.path), text, slot.path);
            }
        }
    }
    platform::Strings::Select("en");
}

// A button's label stays on one line with room at both ends in every language: a translation too long
// for its button is shortened in its table, never wrapped or pressed against the edges.
TEST_F(LanguageTest, EveryButtonLabelFitsOnOneLineWithRoomAtItsEnds) {
    ToGameMenu();
    std::vector<platform::SceneObject*> objects;
    for (auto* root : engine.Objects()) {
        CollectTexts(*root, objects);
    }
    std::vector<std::pair<platform::SceneObject*, std::string>> labels;
    for (auto* object : objects) {
        if (object->Parent() != nullptr && object->Parent()->GetComponent<platform::Button>() != nullptr &&
            object->GetComponent<platform::InputField>() == nullptr) {
            labels.emplace_back(object, object->GetComponent<platform::Text>()->GetText());
        }
    }
    ASSERT_GT(labels.size(), 20U);
    for (const char* mode : {"Classic", "Survival"}) {
        labels.emplace_back(&Object("Game/PlayArea/ModeChanger/Label"), mode);
    }
    constexpr float Room = 4.0F;
    for (const auto& language : platform::Strings::Languages()) {
        platform::Strings::Select(language);
        std::vector<std::pair<platform::SceneObject*, std::string>> shown = labels;
        for (const auto& need : Formatted("NEED {0}", {"99"})) {
            shown.emplace_back(&Object("Game/Results/Booster1/Buy/Label"), need);
        }
        shown.emplace_back(&Object("Game/MainMenu/Music/Label"), Formatted("MUSIC {0}%", {"100"}).front());
        shown.emplace_back(&Object("Game/MainMenu/Effects/Label"),
                           Formatted("EFFECTS {0}%", {"100"}).front());
        shown.emplace_back(&Object("Game/MainMenu/Motion/Label"), "MOTION: REDUCED");
        for (const auto& [object, text] : shown) {
            const auto& style = object->GetComponent<platform::Text>()->Style();
            const auto rect = object->GetComponent<platform::RectTransform>()->WorldRect();
            const auto translated = platform::Strings::Translate(text);
            const auto pieces = platform::LayoutText(platform::ParseTextMarkup(translated), rect, style,
                                                     platform::Text::Measure());
            for (const auto& piece : pieces) {
                EXPECT_EQ(piece.box.y, pieces.front().box.y)
                    << language << ": " << object->Name() << ": \"" << translated << "\" wraps";
                EXPECT_GE(piece.box.x, rect.x + Room)
                    << language << ": \"" << translated << "\" in " << rect.w;
                EXPECT_LE(piece.box.x + piece.box.w, rect.x + rect.w - Room)
                    << language << ": \"" << translated << "\" in " << rect.w;
            }
        }
    }
    platform::Strings::Select("en");
}

} // namespace
} // namespace zeroin::testing
