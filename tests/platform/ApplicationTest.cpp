/*
 * Exercises the application object by its visible effects: quitting, pause notices, opening links,
 * file URLs, the data folder and desktop sharing. Tests take the Application from an Engine, or
 * make it directly where only the data path matters. RecordingOpener stands in for the system's
 * link opener; the application takes ownership of it, so tests keep a raw pointer to read what
 * arrived. The link cases run one test body over a table, and DataFolder puts the process
 * environment back after each of its tests.
 */
#include "platform/engine/Application.hpp"

#include "platform/engine/DesktopShare.hpp"
#include "platform/engine/Engine.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace zeroin::platform {
namespace {

// Opens nothing: only remembers what it was asked to open, and answers as a system that can or cannot.
class RecordingOpener : public UrlOpener {
public:
    explicit RecordingOpener(bool opens) : opens(opens) {}
    bool Open(const std::string& url) override {
        // The URL is recorded before the answer is given, so an opener that refuses still shows
        // what reached it.
        opened.push_back(url);
        return opens;
    }
    std::vector<std::string> opened;

private:
    bool opens;
};

// Hooks are asked in the order they were added, and a refusal ends the round. While the first
// refuses, asked holds {1} and the second hook is never called. The next Quit starts over from the
// first hook, which appends 1 and 2 and gives {1, 1, 2}.
TEST(Application, TheFirstQuitHookThatRefusesStopsTheRequest) {
    Engine engine;
    auto& application = engine.GetApplication();
    std::vector<int> asked;
    bool refuse = true;
    auto first = application.AddQuitHook([&] {
        asked.push_back(1);
        return !refuse;
    });
    auto second = application.AddQuitHook([&] {
        asked.push_back(2);
        return true;
    });
    EXPECT_FALSE(application.Quit());
    EXPECT_FALSE(application.IsQuitting());
    EXPECT_EQ(asked, std::vector<int>{1});

    refuse = false;
    EXPECT_TRUE(application.Quit());
    EXPECT_TRUE(application.IsQuitting());
    EXPECT_EQ(asked, (std::vector<int>{1, 1, 2}));
}

TEST(Application, AnEndedSubscriptionHearsNothing) {
    Engine engine;
    auto& application = engine.GetApplication();
    std::vector<bool> heard;
    auto subscription = application.OnPause([&](bool paused) { heard.push_back(paused); });
    application.NotifyPause(true);
    // Only the notice sent before this reset may be heard, so heard stays at the single true.
    subscription.Reset();
    application.NotifyPause(false);
    EXPECT_EQ(heard, std::vector<bool>{true});
}

struct Link {
    const char* name;
    const char* url;
    bool opened;
};

class Links : public ::testing::TestWithParam<Link> {};

TEST_P(Links, OnlyWebAndMailLinksReachTheOpener) {
    Engine engine;
    auto opener = std::make_unique<RecordingOpener>(true);
    // The raw pointer is taken before the move leaves opener empty. It stays usable as long as the
    // application holds the opener.
    auto* recording = opener.get();
    engine.GetApplication().SetUrlOpener(std::move(opener));
    EXPECT_EQ(engine.GetApplication().OpenUrl(GetParam().url), GetParam().opened);
    if (GetParam().opened) {
        EXPECT_EQ(recording->opened, std::vector<std::string>{GetParam().url});
    } else {
        // Besides returning false, a refused link must not have touched the opener, even though
        // this opener would have said yes.
        EXPECT_TRUE(recording->opened.empty());
    }
}

// Two separate ways to fail: no opener has been set at all, and then an opener that is asked but
// answers false.
TEST(Application, ALinkTheSystemCannotOpenIsReportedAsNotOpened) {
    Engine engine;
    EXPECT_FALSE(engine.GetApplication().OpenUrl("https://example.com")) << "no front end, no opener";
    engine.GetApplication().SetUrlOpener(std::make_unique<RecordingOpener>(false));
    EXPECT_FALSE(engine.GetApplication().OpenUrl("https://example.com"));
}

TEST(FileUrl, EncodesEveryByteThatIsNotPlainInAPath) {
    EXPECT_EQ(FileUrl("/data/zeroin/screenshot.png"), "file:///data/zeroin/screenshot.png");
    // Letters, slashes and the dot above stay as they are, and other bytes become a percent sign
    // with two upper-case hex digits. Encoding goes byte by byte, so the two UTF-8 bytes c3 a9 of
    // one letter turn into %C3%A9.
    EXPECT_EQ(FileUrl("/home/a b/%#?;$(x)/\xc3\xa9"), "file:///home/a%20b/%25%23%3F%3B%24%28x%29/%C3%A9");
}

INSTANTIATE_TEST_SUITE_P(
    Application, Links,
    ::testing::Values(Link{"WebLinkWithShellText", "https://example.com/a b;$(reboot)", true},
                      Link{"UpperCaseScheme", "HTTP://example.com", true},
                      Link{"MailLink", "mailto:team@example.com", true},
                      Link{"FileLink", "file:///etc/passwd", false}, Link{"AnOption", "--help", false},
                      Link{"ScriptLink", "javascript:alert(1)", false},
                      Link{"LinkWithANewLine", "https://x\n--help", false},
                      Link{"SchemeWithoutHost", "https://", false}, Link{"Empty", "", false}),
    [](const ::testing::TestParamInfo<Link>& info) { return std::string(info.param.name); });

// Environment variables belong to the whole process, so the fixture saves the two it changes and
// restores them; otherwise later tests would see this test's folders.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty string, so that
            // TearDown can unset it again instead of leaving it empty.
            saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        // The process id keeps test processes running at the same time out of each other's folder.
        // What an earlier run with the same id left behind is removed first.
        root = std::filesystem::temp_directory_path() / ("zeroin-data-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
        std::filesystem::remove_all(root);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    std::filesystem::path root;
};

TEST_F(DataFolder, IsTheGamesFolderInTheXdgDataHomeCreatedWhenAskedFor) {
    ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    Application application;
    const auto folder = application.PersistentDataPath();
    EXPECT_EQ(folder, root / "xdg" / "zeroin");
    // Neither SetUp nor the test creates the folder, so its existence shows that
    // PersistentDataPath made it, parents included.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(DataFolder, FallsBackToTheHomeFolderWhenTheXdgDataHomeIsNotAbsolute) {
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    ::setenv("HOME", (root / "home").c_str(), 1);
    // "relative/data" would depend on the working directory, so it is passed over and the path is
    // built from HOME instead.
    EXPECT_EQ(Application::DefaultDataPath(), root / "home" / ".local" / "share" / "zeroin");
}

TEST(DesktopShare, PutsTheTextOnTheClipboardAndOpensThePictureOrSaysWhereItIs) {
    for (const bool hasOpener : {true, false}) {
        Engine engine;
        auto& application = engine.GetApplication();
        auto opener = std::make_unique<RecordingOpener>(hasOpener);
        auto* recording = opener.get();
        application.SetUrlOpener(std::move(opener));
        DesktopShare share(application);
        // The first value is the text and the second the picture's path, as the checks below show.
        // The values are given by position, so a reordering of the members would change what this
        // call shares.
        share.Share({"I scored 42!", "/data/zeroin/screenshot.png", "", "", "image/png", true, ""});

        EXPECT_EQ(application.GetClipboard().Text(), "I scored 42!");
        if (hasOpener) {
            EXPECT_EQ(recording->opened, std::vector<std::string>{"file:///data/zeroin/screenshot.png"});
            EXPECT_EQ(share.LatestNotice(),
                      "Text copied to the clipboard. The picture is open in your image viewer.");
        } else {
            EXPECT_EQ(share.LatestNotice(),
                      "Text copied to the clipboard. The picture is saved in the game's data folder.");
        }
        // Both notices are checked for a slash, so neither wording can show the player where the
        // file lies.
        EXPECT_EQ(share.LatestNotice().find('/'), std::string::npos) << "no path on screen";
    }
}

} // namespace
} // namespace zeroin::platform
