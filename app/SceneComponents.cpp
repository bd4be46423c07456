/*
 * Turns the component entries of a layout file into the game's components. RegisterSceneComponents
 * gives SceneFile one function per component name; such a function receives the scene object and a
 * Refs that reads the entry's fields, adds the component and hands it its references and values.
 * The helpers at the top cover what a plain Field call does not: enumerations by name, lists of
 * paths, and records whose members are paths. Their checks end in Refs::Fail, which must not
 * return, as the code after it relies on the check having passed.
 */
#include "app/SceneComponents.hpp"

#include "core/GameController.hpp"
#include "persistence/GameSerializationController.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/SceneFile.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiImage.hpp"
#include "skins/BackgroundUiGameSkinController.hpp"
#include "skins/GameMenuUiGameSkinController.hpp"
#include "skins/GameSettingsController.hpp"
#include "skins/GameSkinController.hpp"
#include "skins/MainMenuUiGameSkinController.hpp"
#include "skins/SkinsMenuUiController.hpp"
#include "ui/ChildObjectSpawner.hpp"
#include "ui/GameMenuUiController.hpp"
#include "ui/GameUiController.hpp"
#include "ui/LanguageUiController.hpp"
#include "ui/LeaderboardsUiController.hpp"
#include "ui/MainMenuUiController.hpp"
#include "ui/ObjectSetData.hpp"
#include "ui/OpenHyperlinks.hpp"
#include "ui/PlayAreaUiController.hpp"
#include "ui/PlayFeedbackUiController.hpp"
#include "ui/ResultsSummaryUiController.hpp"
#include "ui/ResultsUiController.hpp"
#include "ui/ServiceDownUiController.hpp"
#include "ui/ShareCardUiController.hpp"
#include "ui/SplashScreenUiController.hpp"
#include "ui/TutorialUiController.hpp"
#include "ui/UiRepositioner.hpp"
#include "ui/UiToggler.hpp"

#include <array>
#include <string_view>

namespace zeroin {

namespace {

using platform::Button;
using platform::Json;
using platform::SceneFile;
using platform::SceneObject;
using platform::Text;
using platform::UiElement;
using platform::UiImage;
using Refs = SceneFile::Refs;

// Reads an enumeration by the position of its name: the index in names is cast straight to the
// enumerator. The names must therefore stand in the order of the enumerators, which must count up
// from 0. An absent field gives the fallback, whereas a present one that is not a string or
// matches no name is an error, so a typing slip is not taken for the default.
template <typename Enum, std::size_t N>
Enum EnumField(const Refs& refs, const char* member, const std::array<std::string_view, N>& names,
               Enum fallback) {
    const auto* found = refs.Find(member);
    if (found == nullptr) {
        return fallback;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (found->is_string() && found->template get<std::string>() == names[i]) {
            return static_cast<Enum>(i);
        }
    }
    // Nothing is returned after this call, so it has to throw. The dump puts the value as written
    // into the message, whatever its type.
    refs.Fail(std::string("field \"") + member + "\" has no such value: " + found->dump());
}

// Indexed by GameStateType through EnumField, so "Results" at position 2 becomes the enumerator of
// value 2. A state added to or moved within the enumeration needs the same change here, or layouts
// would quietly select another state.
constexpr std::array<std::string_view, 9> StateNames{"GameMenu", "Game",         "Results",
                                                     "MainMenu", "Leaderboards", "SkinsMenu",
                                                     "Tutorial", "SplashScreen", "Credits"};

// A list field: the paths of objects that each carry T.
template <typename T> std::vector<T*> List(const Refs& refs, const char* member) {
    // An empty list is accepted here, and the order of the layout is kept. A caller that needs at
    // least one item checks for it, as AddMainMenu does with nameTexts.
    std::vector<T*> items;
    const auto* found = refs.Find(member);
    if (found == nullptr || !found->is_array()) {
        refs.Fail(std::string("field \"") + member + "\" needs a list of object paths");
    }
    for (const auto& path : *found) {
        items.push_back(&refs.Get<T>(path.get<std::string>()));
    }
    return items;
}

// A nested record: an object of member → path.
template <typename T> T* In(const Refs& refs, const Json& record, const char* member) {
    // Works on a record that is already in hand, where Refs::Field reads from the component's own
    // fields.
    return &refs.Get<T>(refs.PathOf(record, member));
}

// Returns a reference into the layout's own data without copying it, so it is meant for use while
// the component is being built.
const Json& Record(const Refs& refs, const char* member) {
    const auto* found = refs.Find(member);
    if (found == nullptr || !found->is_object()) {
        refs.Fail(std::string("field \"") + member + "\" needs a record");
    }
    return *found;
}

// Filled by position, so the order must follow the members of PlayAreaUiRectangle. The number
// tiles and the aim rectangle share this shape, which means the aim rectangle's record names a
// button too.
PlayAreaUiController::PlayAreaUiRectangle Tile(const Refs& refs, const Json& record) {
    return {In<UiElement>(refs, record, "RectangleUi"), In<Button>(refs, record, "Button"),
            In<Text>(refs, record, "NumberValueText")};
}

// Reads three shapes of field: a list of tile records, single records, and a plain object path for
// the timer image.
void AddPlayArea(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<PlayAreaUiController>();
    // The tiles keep the order they have in the layout, so the index of a tile in inputRectangles
    // is its place in that list.
    for (const auto& tile : refs.At("inputRectangles")) {
        c.inputRectangles.push_back(Tile(refs, tile));
    }
    c.aimRectangle = Tile(refs, Record(refs, "aimRectangle"));
    c.radialTimerImage = refs.Field<UiImage>("radialTimerImage");
    const auto& changer = Record(refs, "modeChangerButton");
    c.modeChangerButton = {In<Button>(refs, changer, "Button"), In<Text>(refs, changer, "Text")};
    const auto& texts = Record(refs, "playAreaTexts");
    // Five pointers of one type are filled by position here. Swapping two of them would still
    // compile and would only show as a number in the wrong place on screen.
    c.playAreaTexts = {In<Text>(refs, texts, "Score"), In<Text>(refs, texts, "HiScore"),
                       In<Text>(refs, texts, "AccumulatedScore"), In<Text>(refs, texts, "LifeCount"),
                       In<Text>(refs, texts, "TimerValue")};
}

// A group and the text or icon that goes with it are separate fields, so the layout gives a path
// for each and neither is derived from the other.
void AddPlayFeedback(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<PlayFeedbackUiController>();
    c.overshootGroup = refs.Field<platform::CanvasGroup>("overshootGroup");
    c.overshootText = refs.Field<Text>("overshootText");
    c.pointsGroup = refs.Field<platform::CanvasGroup>("pointsGroup");
    c.pointsText = refs.Field<Text>("pointsText");
    c.lifeLostGroup = refs.Field<platform::CanvasGroup>("lifeLostGroup");
    c.lifeIcon = refs.Field<UiImage>("lifeIcon");
    c.targetCaption = refs.Field<Text>("targetCaption");
    c.timerText = refs.Field<Text>("timerText");
    c.timerRing = refs.Field<UiImage>("timerRing");
}

// The banner is taken as a UiElement and its text as a Text, each by its own path, so the object
// named as the banner must carry a UiElement.
void AddResultsSummary(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<ResultsSummaryUiController>();
    c.scoreText = refs.Field<Text>("scoreText");
    c.newBestBanner = refs.Field<UiElement>("newBestBanner");
    c.newBestText = refs.Field<Text>("newBestText");
}

void AddResults(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<ResultsUiController>();
    c.backToGameButton = refs.Field<Button>("backToGameButton");
    c.appliedBoostersCountText = refs.Field<Text>("appliedBoostersCountText");
    c.maxBoostersText = refs.Field<Text>("maxBoostersText");
    for (const auto& row : refs.At("boosterUis")) {
        // Filled by position from a record: container, name, price, buy, watch, description. The
        // container is taken as the scene object itself, not as a component on it. DescriptionText
        // may be left out of a row, and its pointer is then null, so code that uses it has to test
        // for that.
        c.boosterUis.push_back(
            {&refs.Object(refs.PathOf(row, "BoosterUiContainer")), In<Text>(refs, row, "NameText"),
             In<Text>(refs, row, "PriceText"), In<Button>(refs, row, "BuyButton"),
             In<Button>(refs, row, "WatchButton"),
             row.contains("DescriptionText") ? In<Text>(refs, row, "DescriptionText") : nullptr});
    }
}

void AddGameMenu(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<GameMenuUiController>();
    c.howToPlayButton = refs.Field<Button>("howToPlayButton");
    c.skinsButton = refs.Field<Button>("skinsButton");
    c.settingsButton = refs.Field<Button>("settingsButton");
    c.leaderboardsButton = refs.Field<Button>("leaderboardsButton");
    c.shareButton = refs.Field<Button>("shareButton");
    // The two links are plain values, not paths of objects, so they are read straight into the
    // members.
    refs.Read("playStoreLink", c.playStoreLink);
    refs.Read("appStoreLink", c.appStoreLink);
}

// Both enumerations have defaults, so a toggler that gives only its element reacts to the GameMenu
// state and switches the element's active state.
void AddToggler(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<UiToggler>();
    c.uiElement = refs.Field<UiElement>("uiElement");
    c.toggleOnState = EnumField(refs, "toggleOnState", StateNames, GameStateType::GameMenu);
    // "UIElementActive" must stay at index 0 and "CanvasGroupInteractable" at index 1 to match
    // ToggleType, as EnumField casts the index.
    c.toggleType = EnumField(refs, "toggleType",
                             std::array<std::string_view, 2>{"UIElementActive", "CanvasGroupInteractable"},
                             UiToggler::ToggleType::UIElementActive);
    refs.Read("isInstantAction", c.isInstantAction);
    // Checked while the layout loads, so a missing canvas group is reported against this entry and
    // not found later, when the state changes. The group has to sit on the very object that owns
    // the element.
    if (c.toggleType == UiToggler::ToggleType::CanvasGroupInteractable &&
        c.uiElement->Owner().GetComponent<platform::CanvasGroup>() == nullptr) {
        refs.Fail("a toggler of input needs a canvas group on its element");
    }
}

void AddRepositioner(SceneObject& owner, const Refs& refs) {
    platform::Vec3 position;
    // Without the field the position keeps the default value of Vec3. When it is given, it needs
    // three numbers, read as the items 0, 1 and 2.
    if (const auto* p = refs.Find("position")) {
        position = {p->at(0).get<float>(), p->at(1).get<float>(), p->at(2).get<float>()};
    }
    // The values go in through the constructor, so the component has them from the start. In this
    // list "WhenStarted" is index 2, while AddSpawner has it at index 1: each list must follow its
    // own enumeration, and one cannot stand in for the other.
    owner.AddComponent<UiRepositioner>(
        refs.Field<platform::RectTransform>("rectTransform"),
        EnumField(refs, "repositionAt",
                  std::array<std::string_view, 3>{"WhenCreated", "WhenEnabled", "WhenStarted"},
                  UiRepositioner::RepositionAt::WhenStarted),
        position);
}

void AddSpawner(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<ChildObjectSpawner>();
    const std::string set = refs.PathOf("objectsSet");
    // The set is an asset found by name, not an object in the scene, so the assets have to be
    // loaded before the layout is. PathOf serves here just to read the string.
    c.objectsSet = platform::EngineContext::Current().LoadedAssets().Find<ObjectSetData>(set);
    if (c.objectsSet == nullptr) {
        refs.Fail("no object set named \"" + set + "\"");
    }
    c.spawnWhen = EnumField(refs, "spawnWhen",
                            std::array<std::string_view, 3>{"WhenCreated", "WhenStarted", "WhenEnabled"},
                            ChildObjectSpawner::SpawnWhen::WhenStarted);
    refs.Read("isWorldPositionStays", c.isWorldPositionStays);
    // AddComponent has returned before any field is filled, so the spawner cannot act on its
    // settings while it is being constructed. This call tells it that they are in place, and it
    // has to stay after the last of them.
    c.OnCreated();
}

// The skin's name and the buttons to step through the skins are single references; the skins
// themselves are not part of the layout entry.
void AddSkinsMenu(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<SkinsMenuUiController>();
    c.backToGameButton = refs.Field<Button>("backToGameButton");
    c.skinNameText = refs.Field<Text>("skinNameText");
    c.prevSkinButton = refs.Field<Button>("prevSkinButton");
    c.nextSkinButton = refs.Field<Button>("nextSkinButton");
}

// The backgrounds form one list, since any number of buttons can have one, while each icon has a
// field of its own and so can be told from the others.
void AddGameMenuSkin(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<GameMenuUiGameSkinController>();
    c.buttonBackgrounds = List<UiImage>(refs, "buttonBackgrounds");
    c.howToPlayIcon = refs.Field<UiImage>("howToPlayIcon");
    c.skinsIcon = refs.Field<UiImage>("skinsIcon");
    c.settingsIcon = refs.Field<UiImage>("settingsIcon");
    c.leaderboardsIcon = refs.Field<UiImage>("leaderboardsIcon");
    c.shareIcon = refs.Field<UiImage>("shareIcon");
}

// Follows the same pattern as AddGameMenuSkin: a list for the backgrounds, single fields for the
// icons.
void AddMainMenuSkin(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<MainMenuUiGameSkinController>();
    c.buttonBackgrounds = List<UiImage>(refs, "buttonBackgrounds");
    c.backToGameIcon = refs.Field<UiImage>("backToGameIcon");
    c.audioIcon = refs.Field<UiImage>("audioIcon");
}

// The two images are separate fields, so the layout must name both.
void AddBackgrounds(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<BackgroundUiGameSkinController>();
    c.background1 = refs.Field<UiImage>("background1");
    c.background2 = refs.Field<UiImage>("background2");
}

void AddLanguage(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<LanguageUiController>();
    c.languageButton = refs.Field<Button>("languageButton");
    c.languageText = refs.Field<Text>("languageText");
}

// Covers the whole main menu in one component: the audio and account buttons, the credits, and the
// panels for signing in, signing out and deleting the account. Each panel has a status text of its
// own, so three different fields carry status messages.
void AddMainMenu(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<MainMenuUiController>();
    c.backToGameButton = refs.Field<Button>("backToGameButton");
    c.audioButton = refs.Field<Button>("audioButton");
    c.manageAccountButton = refs.Field<Button>("manageAccountButton");
    c.manageAccountButtonText = refs.Field<Text>("manageAccountButtonText");
    c.prevCreditsButton = refs.Field<Button>("prevCreditsButton");
    c.nextCreditsButton = refs.Field<Button>("nextCreditsButton");
    c.nameTexts = List<Text>(refs, "nameTexts");
    // List lets an empty list through, so the credits make their own check, and a layout without a
    // name slot fails on loading.
    if (c.nameTexts.empty()) {
        refs.Fail("the credits need at least one name slot");
    }
    c.signInUi = refs.Field<UiElement>("signInUi");
    c.signInBackButton = refs.Field<Button>("signInBackButton");
    c.displayNameInputField = refs.Field<platform::InputField>("displayNameInputField");
    c.emailInputField = refs.Field<platform::InputField>("emailInputField");
    c.passwordInputField = refs.Field<platform::InputField>("passwordInputField");
    c.signInButton = refs.Field<Button>("signInButton");
    c.signInStatusText = refs.Field<Text>("signInStatusText");
    c.signOutUi = refs.Field<UiElement>("signOutUi");
    c.signOutBackButton = refs.Field<Button>("signOutBackButton");
    c.signOutButton = refs.Field<Button>("signOutButton");
    c.signOutNameText = refs.Field<Text>("signOutNameText");
    c.signOutStatusText = refs.Field<Text>("signOutStatusText");
    c.deleteAccountButton = refs.Field<Button>("deleteAccountButton");
    c.deleteAccountUi = refs.Field<UiElement>("deleteAccountUi");
    c.deleteAccountConfirmButton = refs.Field<Button>("deleteAccountConfirmButton");
    c.deleteAccountCancelButton = refs.Field<Button>("deleteAccountCancelButton");
    c.deleteAccountStatusText = refs.Field<Text>("deleteAccountStatusText");
}

// Derives the three texts from the row's path, so the layout lists just one path per row. For a
// row at "Panel/Row1" the name is looked up at "Panel/Row1/Name"; renaming such a child object
// breaks the lookup.
LeaderboardsUiController::LeaderboardEntryText EntryRow(const Refs& refs, const std::string& path) {
    return {&refs.Object(path), &refs.Get<Text>(path + "/Rank"), &refs.Get<Text>(path + "/Name"),
            &refs.Get<Text>(path + "/Score")};
}

void AddLeaderboards(SceneObject& owner, const Refs& refs) {
    auto& c = owner.AddComponent<LeaderboardsUiController>();
    c.backToGameButton = refs.Field<Button>("backToGameButton");
    c.leaderboardsModeText = refs.Field<Text>("leaderboardsModeText");
    // The four panels are taken as scene objects, with no particular component asked of them.
    c.entriesPanel = &refs.Object(refs.PathOf("entriesPanel"));
    c.requiresSignInPanel = &refs.Object(refs.PathOf("requiresSignInPanel"));
    c.requiresInternetPanel = &refs.Object(refs.PathOf("requiresInternetPanel"));
    c.loadingPanel = &refs.Object(refs.PathOf("loadingPanel"));
    // Each row is an object with the texts Rank, Name and Score.
    for (const auto& row : refs.At("topLeaderboardEntryTexts")) {
        c.topLeaderboardEntryTexts.push_back(EntryRow(refs, row.get<std::string>()));
    }
    // The player's own row is built like the others, so its object needs the same three children.
    c.playerLeaderboardEntryText = EntryRow(refs, refs.PathOf("playerLeaderboardEntryText"));
}

} // namespace

// Has to run before a layout that uses these names is loaded, as LoadGameScreens does. The string
// is what layouts write, so renaming a class leaves them working as long as its string stays.
// Components with few or no fields are set up in place, the larger ones in the Add functions
// above.
void RegisterSceneComponents() {
    SceneFile::RegisterComponent("GameSerializationController", [](SceneObject& o, const Refs&) {
        o.AddComponent<GameSerializationController>();
    });
    SceneFile::RegisterComponent("MainMenuUiController", AddMainMenu);
    SceneFile::RegisterComponent("LanguageUiController", AddLanguage);
    SceneFile::RegisterComponent("LeaderboardsUiController", AddLeaderboards);
    SceneFile::RegisterComponent("OpenHyperlinks", [](SceneObject& o, const Refs&) {
        // The text is taken from the object itself and not from a field, so the entry belongs on
        // the object that carries the text, which must be there already. Without a Refs in use,
        // the error names the object.
        auto* text = o.GetComponent<Text>();
        if (text == nullptr) {
            throw platform::AssetError(o.Name() + ": links need a text on the same object");
        }
        o.AddComponent<OpenHyperlinks>(text);
    });
    SceneFile::RegisterComponent("GameController",
                                 [](SceneObject& o, const Refs&) { o.AddComponent<GameController>(); });
    SceneFile::RegisterComponent("PlayAreaUiController", AddPlayArea);
    SceneFile::RegisterComponent("ResultsUiController", AddResults);
    SceneFile::RegisterComponent("PlayFeedbackUiController", AddPlayFeedback);
    SceneFile::RegisterComponent("ResultsSummaryUiController", AddResultsSummary);
    SceneFile::RegisterComponent("ShareCardUiController", [](SceneObject& o, const Refs& refs) {
        auto& c = o.AddComponent<ShareCardUiController>();
        c.shareButton = refs.Field<Button>("shareButton");
        c.card = refs.Field<UiElement>("card");
        c.scoreText = refs.Field<Text>("scoreText");
    });
    SceneFile::RegisterComponent("ServiceDownUiController", [](SceneObject& o, const Refs& refs) {
        // The notice is a whole scene object, so it is fetched by path with Object and not with
        // Field, which asks for a component.
        o.AddComponent<ServiceDownUiController>().notice = &refs.Object(refs.PathOf("notice"));
    });
    SceneFile::RegisterComponent("GameMenuUiController", AddGameMenu);
    SceneFile::RegisterComponent("GameUiController", [](SceneObject& o, const Refs& refs) {
        o.AddComponent<GameUiController>().restartButton = refs.Field<Button>("restartButton");
    });
    SceneFile::RegisterComponent("TutorialUiController", [](SceneObject& o, const Refs& refs) {
        o.AddComponent<TutorialUiController>().backToGameButton = refs.Field<Button>("backToGameButton");
    });
    SceneFile::RegisterComponent("SplashScreenUiController", [](SceneObject& o, const Refs& refs) {
        o.AddComponent<SplashScreenUiController>().tipText = refs.Field<Text>("tipText");
    });
    SceneFile::RegisterComponent("UiToggler", AddToggler);
    SceneFile::RegisterComponent("UiRepositioner", AddRepositioner);
    SceneFile::RegisterComponent("ChildObjectSpawner", AddSpawner);
    SceneFile::RegisterComponent("GameSkinController",
                                 [](SceneObject& o, const Refs&) { o.AddComponent<GameSkinController>(); });
    SceneFile::RegisterComponent("BackgroundUiGameSkinController", AddBackgrounds);
    SceneFile::RegisterComponent("GameMenuUiGameSkinController", AddGameMenuSkin);
    SceneFile::RegisterComponent("MainMenuUiGameSkinController", AddMainMenuSkin);
    SceneFile::RegisterComponent("SkinsMenuUiController", AddSkinsMenu);
    SceneFile::RegisterComponent("GameSettingsController", [](SceneObject& o, const Refs&) {
        o.AddComponent<GameSettingsController>();
    });
}

} // namespace zeroin
