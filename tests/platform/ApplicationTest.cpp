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

// Starts nothing: only remembers what it was asked to start.
class RecordingLauncher : public ProcessLauncher {
public:
    explicit RecordingLauncher(bool hasOpener) : hasOpener(hasOpener) {}
    std::optional<std::filesystem::path> FindProgram(std::string_view name) const override {
        if (hasOpener && name == "xdg-open") {
            return std::filesystem::path("/usr/bin/xdg-open");
        }
        return std::nullopt;
    }
    bool Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) override {
        started.push_back(program.string());
        started.insert(started.end(), arguments.begin(), arguments.end());
        return true;
    }
    std::vector<std::string> started;

private:
    bool hasOpener;
};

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
    auto launcher = std::make_unique<RecordingLauncher>(true);
    auto* recording = launcher.get();
    engine.GetApplication().SetLauncher(std::move(launcher));
    EXPECT_EQ(engine.GetApplication().OpenUrl(GetParam().url), GetParam().opened);
    if (GetParam().opened) {
        EXPECT_EQ(recording->started,
                  (std::vector<std::string>{"/usr/bin/xdg-open", "xdg-open", GetParam().url}));
    } else {
        EXPECT_TRUE(recording->started.empty());
    }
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

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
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
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(DataFolder, FallsBackToTheHomeFolderWhenTheXdgDataHomeIsNotAbsolute) {
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    ::setenv("HOME", (root / "home").c_str(), 1);
    EXPECT_EQ(Application::DefaultDataPath(), root / "home" / ".local" / "share" / "zeroin");
}

TEST(DesktopShare, PutsTheTextOnTheClipboardAndOpensThePictureOrSaysWhereItIs) {
    for (const bool hasOpener : {true, false}) {
        Engine engine;
        auto& application = engine.GetApplication();
        auto launcher = std::make_unique<RecordingLauncher>(hasOpener);
        auto* recording = launcher.get();
        application.SetLauncher(std::move(launcher));
        DesktopShare share(application);
        share.Share({"I scored 42!", "/data/zeroin/screenshot.png", "", "", "image/png", true, ""});

        EXPECT_EQ(application.GetClipboard().Text(), "I scored 42!");
        if (hasOpener) {
            EXPECT_EQ(recording->started, (std::vector<std::string>{"/usr/bin/xdg-open", "xdg-open",
                                                                    "/data/zeroin/screenshot.png"}));
            EXPECT_EQ(share.LatestNotice(),
                      "Text copied to the clipboard. The picture is open in your image viewer.");
        } else {
            EXPECT_EQ(share.LatestNotice(),
                      "Text copied to the clipboard. The picture is saved in the game's data folder.");
        }
        EXPECT_EQ(share.LatestNotice().find('/'), std::string::npos) << "no path on screen";
    }
}

} // namespace
} // namespace zeroin::platform
