// The shipped `zeroin` program, closed the ways a player or the system closes it, and the next launch.
#include "app/sdl/FontFallback.hpp"
#include "app/sdl/SdlRenderer.hpp"
#include "app/sdl/WindowPlacement.hpp"
#include "skins/GameSkinScriptable.hpp"
#include "tests/frontend/FrontEndFixture.hpp"
#include "tests/frontend/GameProcess.hpp"
#include "tests/frontend/XDisplay.hpp"
#include "tests/support/GameSession.hpp"

#include <SDL_ttf.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>

namespace zeroin::testing {
namespace {

using nlohmann::json;

// A returning player's progress that the tutorial has not been shown to yet.
constexpr const char* SeededProgress = R"({
  "GameModes": {"Classic": {"HiScore": 7}, "Survival": {"HiScore": 3}},
  "AccumulatedScore": 40,
  "RuntimeLoseCount": 5,
  "DataTimestamp": 1,
  "IsNewPlayer": true
})";

// A signal sent before this line could end the program while the seeded progress is still unread,
// so the tests wait for it before they act.
constexpr const char* Loaded = "GameSerializationController: Game data loaded successfully.";
// The kill test reads GameData.json as well as SettingsData.json once this line is logged, so it
// counts on the settings being written last.
constexpr const char* BothSaved = "GameSerializationController: Settings saved successfully.";

// Keeps two sets of folders apart: the fixture's dataFolder serves the game inside the test
// process, and programHome serves the child process. A test runs the child first, checks its
// files, and may then copy them over for the fixture's game to load.
class ProgramTest : public FrontEndFixture {
protected:
    // The path members are initialised before this body runs, although they are declared at the
    // end of the class. The temporary stream closes at the end of its statement, so the seed is
    // written before a test starts the program.
    ProgramTest() {
        std::filesystem::create_directories(programData);
        std::ofstream(programData / "GameData.json") << SeededProgress;
    }

    // Returned by value, so a test can erase or replace entries for its own launch. The saves land
    // in programData because XDG_DATA_HOME is its parent folder. The macro in the last entry must
    // be a string literal, since it is joined to the text before it at compile time.
    GameProcess::Environment Environment(const std::string& videoDriver) const {
        return {{"XDG_DATA_HOME", programHome.string()},
                {"XDG_CONFIG_HOME", (programHome / "config").string()},
                {"ZEROIN_ASSETS_DIR", programAssets.Path().string()},
                {"SDL_VIDEODRIVER", videoDriver},
                {"SDL_AUDIODRIVER", "dummy"},
                // The software renderer: the graphics driver's own leaks are not the game's.
                {"SDL_RENDER_DRIVER", "software"},
                {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                {"LSAN_OPTIONS", "suppressions=" ZEROIN_LSAN_SUPPRESSIONS}};
    }

    // The ASSERT macros need a function that returns void, so a file that cannot be opened is
    // recorded with EXPECT and gives a null json in place of a parse error.
    json Saved(const std::string& name) const {
        std::ifstream in(programData / name);
        EXPECT_TRUE(in) << name << " is not saved";
        return in ? json::parse(std::string(std::istreambuf_iterator<char>(in), {})) : json();
    }

    // What the program left is the progress of this run: the tutorial seen, the hi-scores kept.
    void ExpectTheRunSaved() const {
        const auto progress = Saved("GameData.json");
        EXPECT_EQ(progress["GameModes"]["Classic"]["HiScore"], 7);
        EXPECT_EQ(progress["AccumulatedScore"], 40);
        // The seed says true, so false shows that the program got as far as the tutorial and saved
        // after it.
        EXPECT_EQ(progress["IsNewPlayer"], false);
        EXPECT_NE(progress["DataTimestamp"], 1) << "written by this run";
        EXPECT_EQ(Saved("SettingsData.json")["IsAudioOn"], true);
    }

    // The next launch, in this process, on what the program left.
    void ExpectTheNextLaunchToCarryOn() {
        // The fixture's game has run no frame yet, so it reads these files in the Frames call
        // below. Without overwrite_existing, copy would throw on a name that is already in
        // dataFolder.
        for (const auto& entry : std::filesystem::directory_iterator(programData)) {
            std::filesystem::copy(entry.path(), dataFolder / entry.path().filename(),
                                  std::filesystem::copy_options::overwrite_existing);
        }
        Frames(20);
        EXPECT_EQ(game->GameState.Value(), GameStateType::GameMenu) << "no tutorial for a returning player";
        EXPECT_FALSE(Shown("Game/Tutorial"));
        EXPECT_EQ(Get<platform::Text>("Game/PlayArea/HiScore").GetText(), "7");
        EXPECT_EQ(Get<platform::Text>("Game/PlayArea/AccumulatedScore").GetText(), "40");
    }

    const std::filesystem::path programHome = dataFolder.string() + ".program";
    const std::filesystem::path programData = programHome / "zeroin";
    const TestAssets programAssets{dataFolder.string() + ".assets", UnusedLoopbackAddress()};
};

struct SignalCase {
    const char* name;
    int signal;
};

class ProgramSignalTest : public ProgramTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ProgramSignalTest, SavesBeforeItEndsAndTheNextLaunchCarriesOn) {
    GameProcess program(Environment("offscreen"), programHome / "log.txt");
    ASSERT_TRUE(program.WaitForLog(Loaded)) << program.Log();
    program.Signal(GetParam().signal);
    // A process ended by the signal itself would be reported as 128 plus its number, 143 for
    // SIGTERM, as the kill test below expects for SIGKILL. A 0 therefore shows that the program
    // caught the signal and left by itself.
    EXPECT_EQ(program.WaitForExit(), 0) << program.Log();
    EXPECT_NE(program.Log().find("Trying to save while quitting"), std::string::npos) << program.Log();
    ExpectTheRunSaved();
    EXPECT_TRUE(std::filesystem::exists(programHome / "config" / "zeroin" / "window.json"))
        << "the window's placement is kept";
    ExpectTheNextLaunchToCarryOn();
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalTest,
                         ::testing::Values(SignalCase{"Sigterm", SIGTERM}, SignalCase{"Sigint", SIGINT},
                                           // The terminal the game was started from closes.
                                           SignalCase{"Sighup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two volumes and reduced motion survive restarts of the shipped program both ways: what it read it
// saves again as it ends, the next launch's menu shows it, and what that menu changes the program keeps.
TEST_F(ProgramTest, TheVolumesAndReducedMotionOutliveRestartsOfTheProgram) {
    std::ofstream(programData / "SettingsData.json")
        << R"({"IsAudioOn": true, "Language": "", "MusicVolume": 40, "EffectsVolume": 20, "ReducedMotion": true})";
    const auto runTheProgram = [&](const std::vector<std::string>& arguments) {
        ProgramCommand command;
        command.arguments = arguments;
        GameProcess program(Environment("offscreen"), programHome / "log.txt", command);
        ASSERT_TRUE(program.WaitForLog("GameSerializationController: Setting loaded successfully."))
            << program.Log();
        ASSERT_TRUE(program.WaitForLog(Loaded)) << program.Log();
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForExit(), 0) << program.Log();
    };
    runTheProgram({});
    auto saved = Saved("SettingsData.json");
    EXPECT_EQ(saved["MusicVolume"], 40);
    EXPECT_EQ(saved["EffectsVolume"], 20);
    EXPECT_EQ(saved["ReducedMotion"], true);

    // The next launch, here, on what the program left.
    for (const auto& entry : std::filesystem::directory_iterator(programData)) {
        std::filesystem::copy(entry.path(), dataFolder / entry.path().filename(),
                              std::filesystem::copy_options::overwrite_existing);
    }
    Frames(20);
    ASSERT_EQ(game->GameState.Value(), GameStateType::GameMenu);
    Tap("Game/GameMenu/Settings");
    Frames(20);
    EXPECT_EQ(Get<platform::Text>("Game/MainMenu/Music/Label").Shown(), "MUSIC 40%");
    EXPECT_EQ(Get<platform::Text>("Game/MainMenu/Effects/Label").Shown(), "EFFECTS 20%");
    EXPECT_EQ(Get<platform::Text>("Game/MainMenu/Motion/Label").Shown(), "MOTION: REDUCED");
    Tap("Game/MainMenu/Music");
    Tap("Game/MainMenu/Effects");
    Tap("Game/MainMenu/Motion");
    Frames(2);
    EXPECT_EQ(Get<platform::Text>("Game/MainMenu/Motion/Label").Shown(), "MOTION: FULL");
    engine.GetApplication().NotifyPause(true);
    std::filesystem::copy(dataFolder / "SettingsData.json", programData / "SettingsData.json",
                          std::filesystem::copy_options::overwrite_existing);

    // The system's wish for reduced motion does not overrule the player's choice, nor is it saved.
    runTheProgram({"--reduced-motion"});
    saved = Saved("SettingsData.json");
    EXPECT_EQ(saved["MusicVolume"], 60);
    EXPECT_EQ(saved["EffectsVolume"], 40);
    EXPECT_EQ(saved["ReducedMotion"], false);
}

// The accelerated renderer, as a desktop gets it: SDL recreates the window for it, hiding and showing it,
// which must not count as the player hiding the window before the saves are loaded.
TEST_F(ProgramTest, AnAcceleratedRendererKeepsTheSavesItStartsOn) {
    auto environment = Environment("offscreen");
    environment.erase("SDL_RENDER_DRIVER");
    environment.erase("SDL_FRAMEBUFFER_ACCELERATION");
    // The graphics driver's own allocations are not the game's.
    environment["LSAN_OPTIONS"] = "detect_leaks=0";
    GameProcess program(environment, programHome / "log.txt");
    ASSERT_TRUE(program.WaitForLog(Loaded)) << program.Log();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(), 0) << program.Log();
    EXPECT_EQ(program.Log().find("Pause: True"), std::string::npos) << program.Log();
    ExpectTheRunSaved();
}

// The start order matters: the X server gives the display name that both the program and the
// window manager need. The tests begin with the window on screen and the saves loaded.
class ProgramUnderXTest : public ProgramTest {
protected:
    void SetUp() override {
        if (!XvfbServer::IsInstalled()) {
            // Returns from SetUp, and GoogleTest then leaves out the test body, which would
            // otherwise dereference empty optionals.
            GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
        }
        xvfb.emplace();
        auto environment = Environment("x11");
        environment["DISPLAY"] = xvfb->Name();
        program.emplace(environment, programHome / "log.txt");
        windowManager.emplace(xvfb->Name());
        ASSERT_TRUE(windowManager->WaitForWindow("Zero In")) << program->Log();
        ASSERT_TRUE(program->WaitForLog(Loaded)) << program->Log();
    }

    // Members are destroyed in reverse order, so the window manager and the program go before the
    // display they are connected to.
    std::optional<XvfbServer> xvfb;
    std::optional<GameProcess> program;
    std::optional<WindowManager> windowManager;
};

TEST_F(ProgramUnderXTest, AWindowManagersCloseSavesAndTheNextLaunchCarriesOn) {
    windowManager->Close();
    EXPECT_EQ(program->WaitForExit(), 0) << program->Log();
    EXPECT_NE(program->Log().find("Trying to save while quitting"), std::string::npos) << program->Log();
    ExpectTheRunSaved();
    ExpectTheNextLaunchToCarryOn();
}

TEST_F(ProgramUnderXTest, TheWindowCarriesTheAppIcon) {
    // Set after the first frame is shown.
    auto size = windowManager->IconSize();
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !size && std::chrono::steady_clock::now() < until; size = windowManager->IconSize()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(size.has_value()) << "no _NET_WM_ICON on the window";
    EXPECT_EQ(*size, std::make_pair(128L, 128L));
}

TEST_F(ProgramUnderXTest, ASigtermWhileIconifiedStillSavesAndEnds) {
    windowManager->Iconify();
    ASSERT_TRUE(program->WaitForLog("Pause: True")) << program->Log();
    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForExit(), 0) << program->Log();
    // The pause saves too, so correct files alone would not prove a save at the end; this line
    // does.
    EXPECT_NE(program->Log().find("Trying to save while quitting"), std::string::npos) << program->Log();
    ExpectTheRunSaved();
}

// SIGKILL cannot be caught, so the program gets no chance to save at the end and the files checked
// here are the ones the pause wrote. Waiting for the pause line alone would not do, because the
// kill could then land before both files are written.
TEST_F(ProgramUnderXTest, AKillAfterIconifyingKeepsWhatThePauseSaved) {
    windowManager->Iconify();
    ASSERT_TRUE(program->WaitForLog("Pause: True")) << program->Log();
    ASSERT_TRUE(program->WaitForLog(BothSaved)) << program->Log();
    program->Signal(SIGKILL);
    // SIGKILL is 9, so this is 137.
    EXPECT_EQ(program->WaitForExit(), 128 + SIGKILL);
    ExpectTheRunSaved();
    ExpectTheNextLaunchToCarryOn();
}

// F11 there and back, a close while fullscreen and the next launch, under a window manager that frames
// the window with a title bar and borders (the offscreen driver shows the same without a frame).
class ProgramFullscreenTest : public ProgramTest {
protected:
    void SetUp() override {
        if (!XvfbServer::IsInstalled() || !FramingWindowManager::IsInstalled()) {
            GTEST_SKIP() << "Xvfb or openbox is not installed (scripts/install-deps.sh installs them)";
        }
        xvfb.emplace();
        x.emplace(xvfb->Name());
        framing.emplace(xvfb->Name());
        ASSERT_TRUE(x->WaitForWindowManager());
        sdl::WindowPlacement{Left.first, Left.second, Size.first, Size.second, false}.Save(PlacementFile());
    }

    std::filesystem::path PlacementFile() const { return programHome / "config" / "zeroin" / "window.json"; }

    void Launch() {
        auto environment = Environment("x11");
        environment["DISPLAY"] = xvfb->Name();
        program.emplace(environment, programHome / "log.txt");
        ASSERT_TRUE(x->WaitForWindow("Zero In")) << program->Log();
        ASSERT_TRUE(program->WaitForLog(Loaded)) << program->Log();
    }

    void Quit() {
        x->Close();
        EXPECT_EQ(program->WaitForExit(), 0) << program->Log();
        program.reset();
    }

    // Waits for the window to have the size, then for its place to settle; returns that place.
    std::pair<int, int> SettledAt(std::pair<int, int> size) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (x->Size() != size && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(x->Size(), size);
        auto place = x->Position();
        for (int still = 0; still < 25 && std::chrono::steady_clock::now() < until; ++still) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            if (x->Position() != place) {
                place = x->Position();
                still = 0;
            }
        }
        return place;
    }

    static constexpr std::pair<int, int> Left{338, 620};
    static constexpr std::pair<int, int> Size{300, 520};
    static constexpr std::pair<int, int> Screen{720, 1280};
    std::optional<XvfbServer> xvfb;
    std::optional<WindowManager> x;
    std::optional<FramingWindowManager> framing;
    std::optional<GameProcess> program;
};

TEST_F(ProgramFullscreenTest, F11GivesTheWindowBackExactlyWhereItWasLeft) {
    Launch();
    EXPECT_EQ(SettledAt(Size), Left) << "opened where it was left";
    x->PressKey(XK_F11);
    SettledAt(Screen);
    Quit();
    auto kept = sdl::WindowPlacement::Load(PlacementFile());
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->fullscreen);
    EXPECT_EQ(std::make_pair(kept->x, kept->y), Left) << "the windowed place is kept for later";

    Launch();
    SettledAt(Screen);
    // Two rounds: a window manager's frame must not add up from one to the next.
    for (int round = 0; round < 2; ++round) {
        x->PressKey(XK_F11);
        EXPECT_EQ(SettledAt(Size), Left) << "round " << round;
        if (round == 0) {
            x->PressKey(XK_F11);
            SettledAt(Screen);
        }
    }
    Quit();
    kept = sdl::WindowPlacement::Load(PlacementFile());
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(kept->fullscreen);
    EXPECT_EQ(std::make_pair(kept->x, kept->y), Left);
}

// Authored data the game cannot run without, broken one way each, in the test's copy of the assets.
struct BadDataCase {
    const char* name;
    const char* file;
    // Left empty, it means that the file is deleted rather than edited.
    std::function<void(json&)> edit;
    const char* said;
};

class ProgramBadDataTest : public ProgramTest, public ::testing::WithParamInterface<BadDataCase> {};

TEST_P(ProgramBadDataTest, StopsWithAMessageNamingTheFile) {
    const auto file = programAssets.Path() / "data" / GetParam().file;
    if (GetParam().edit) {
        // The document is read to its end here before the output stream below opens the same file
        // and empties it.
        std::ifstream in(file);
        auto document = json::parse(in);
        GetParam().edit(document);
        std::ofstream(file) << document.dump(2);
    } else {
        std::filesystem::remove(file);
    }
    GameProcess program(Environment("offscreen"), programHome / "log.txt");
    // No log line or signal comes first: the program has to stop by itself. A crash by a signal
    // would give 128 or more, so 1 stands for an orderly refusal.
    EXPECT_EQ(program.WaitForExit(), 1) << program.Log();
    const auto log = program.Log();
    EXPECT_NE(log.find("zeroin: " + file.string()), std::string::npos) << log;
    EXPECT_NE(log.find(GetParam().said), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
}

// Each edit changes one thing in an otherwise complete file. The misspelt case adds its key beside
// the existing members, since assigning to an unknown json key inserts it, so the loader must
// object to the extra name itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramBadDataTest,
    ::testing::Values(
        BadDataCase{"NoRegistryConfiguration", "SingletonConfig.json", {}, "registry configuration"},
        BadDataCase{"NoBackendInTheRegistry", "SingletonConfig.json",
                    [](json& d) { d["fields"]["Singletons"].erase("ABackendScriptable"); },
                    "ABackendScriptable"},
        BadDataCase{"ABackendOfTheWrongType", "SingletonConfig.json",
                    [](json& d) { d["fields"]["Singletons"]["ABackendScriptable"] = "DefaultAds"; },
                    "of another type"},
        BadDataCase{"NoGameModes", "SettingsData.json",
                    [](json& d) { d["fields"]["GameModes"] = json::array(); }, "GameModes"},
        BadDataCase{"NoSkins", "SettingsData.json", [](json& d) { d["fields"]["GameSkins"] = json::array(); },
                    "GameSkins"},
        BadDataCase{"AModeThatCannotDeal", "modes/Classic.json",
                    [](json& d) { d["fields"]["InputNumbersDivideCount"] = 0; }, "InputNumbersDivideCount"},
        BadDataCase{"AMisspeltMember", "modes/Classic.json",
                    [](json& d) { d["fields"]["PlayTimeLenght"] = 5.0; }, "PlayTimeLenght: no such member"}),
    [](const auto& info) { return std::string(info.param.name); });

// A pipe among the string tables once held the start with the window open and the saves unread.
TEST_F(ProgramTest, APipeAmongTheStringTablesStopsTheStartNamingIt) {
    const auto strings = programAssets.Path() / "strings";
    const auto shipped = std::filesystem::read_symlink(strings);
    std::filesystem::remove(strings);
    std::filesystem::copy(shipped, strings);
    const auto pipe = strings / "fr.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    GameProcess program(Environment("offscreen"), programHome / "log.txt");
    EXPECT_EQ(program.WaitForExit(), 1) << program.Log();
    const auto log = program.Log();
    EXPECT_NE(log.find("zeroin: " + pipe.string() + " is not a regular file"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
}

// The fixture's game on a copy of the assets whose first skin names an icon that cannot be drawn.
class WithAnUnusableIcon {
protected:
    WithAnUnusableIcon(const std::string& sprite, bool pipe) {
        const auto file = copy.Path() / "data" / "skins" / "Daybreak.json";
        std::ifstream in(file);
        auto skin = json::parse(in);
        skin["fields"]["HowToPlaySprite"] = sprite;
        std::ofstream(file) << skin.dump(2);
        // The copy's own top folder: the sprites' folder is the shipped one, linked.
        if (pipe) {
            EXPECT_EQ(::mkfifo((copy.Path() / sprite).c_str(), 0600), 0) << std::strerror(errno);
        }
        setenv("ZEROIN_ASSETS_DIR", copy.Path().c_str(), 1);
    }
    ~WithAnUnusableIcon() { unsetenv("ZEROIN_ASSETS_DIR"); }

    const TestAssets copy{
        std::filesystem::path(ZEROIN_SCREENSHOT_DIR) / "data" /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".assets"),
        UnusedLoopbackAddress()};
    // Declared in this base so that it is listening before the front end is built and catches a
    // warning given while loading.
    LogCapture log;
};

struct IconCase {
    const char* name;
    const char* sprite;
    bool pipe;
};

class MissingAssetTest : public WithAnUnusableIcon,
                         public FrontEndFixture,
                         public ::testing::WithParamInterface<IconCase> {
protected:
    MissingAssetTest() : WithAnUnusableIcon(GetParam().sprite, GetParam().pipe) {}
};

TEST_P(MissingAssetTest, AnUnusableOptionalSpriteIsOneWarningNotOnePerFrame) {
    ToGameMenu();
    ASSERT_EQ(game->GameSkin.Value()->Name(), "Daybreak");
    Run(3.0F);
    const auto warnings = std::count_if(log.entries.begin(), log.entries.end(), [](const auto& entry) {
        return entry.level == platform::Log::Level::Warning &&
               entry.text.find(GetParam().sprite) != std::string::npos;
    });
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(Shown("Game/GameMenu/HowToPlay")) << "the game goes on without the icon";
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingAssetTest,
                         ::testing::Values(IconCase{"Missing", "sprites/skins/daybreak/not-there.svg", false},
                                           // Once read as it was, it held the frame for good.
                                           IconCase{"APipe", "pipe.svg", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrontEndFonts, AMissingFontStopsTheFrontEndNamingTheFileAndLeavesSdlUsable) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform::Engine engine;
    sdl::SdlFrontEnd::Options options;
    options.assets = platform::AssetDatabase::DefaultFolder();
    options.softwareRenderer = true;
    options.fonts = "/no/such/fonts";
    try {
        sdl::SdlFrontEnd frontEnd(engine, options);
        ADD_FAILURE() << "the front end started without its fonts";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("/no/such/fonts/DejaVuSans.ttf"), std::string::npos)
            << failure.what();
    }
    options.fonts = sdl::SdlFrontEnd::Options().fonts;
    // A constructor that throws does not get its own destructor run, so this second front end
    // depends on the first having undone what it began in SDL.
    sdl::SdlFrontEnd frontEnd(engine, options);
    frontEnd.Frame(0.0F);
}

TEST(FrontEndFonts, TheSystemsDejaVuIsFoundThroughFontconfigBeforeTheKnownPath) {
    for (const bool bold : {false, true}) {
        const auto candidates = sdl::FontFallback::MainFontCandidates(bold);
        ASSERT_FALSE(candidates.empty()) << "fontconfig offers no font with the Latin letters";
        EXPECT_EQ(candidates.front().filename(), bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf")
            << candidates.front() << ": the test role installs fonts-dejavu-core";
        for (const auto& file : candidates) {
            EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
        }
    }
    // No front end in this test starts SDL_ttf, so it is started here and closed at the end.
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    // An empty argument leaves the choice to the candidates, of which the first is expected to
    // win.
    const auto fonts = sdl::SdlRenderer::FindFonts({});
    EXPECT_EQ(fonts.regular, sdl::FontFallback::MainFontCandidates(false).front());
    EXPECT_EQ(fonts.bold, sdl::FontFallback::MainFontCandidates(true).front());
    TTF_Quit();
}

} // namespace
} // namespace zeroin::testing
