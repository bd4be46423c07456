// What a launch does with the temporary files that saves cut off by a crash left in the data folder.
#include "tests/support/GameSession.hpp"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zeroin::testing {
namespace {

// A child that ends at once and is reaped: its pid names no process any more.
pid_t GonePid() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// A child that sleeps until the test ends it, standing for another running copy of the game.
class RunningProcess {
public:
    RunningProcess() : pid(::fork()) {
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;
    ~RunningProcess() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    const pid_t pid;
};

std::string Temporary(const std::string& file, pid_t pid, int count = 0) {
    return file + ".tmp-" + std::to_string(pid) + "-" + std::to_string(count);
}

void Touch(const std::filesystem::path& path, const std::string& text = "{\"AccumulatedScore\": 1") {
    std::ofstream(path) << text;
}

// Dated before any system now running was started.
void MakeAncient(const std::filesystem::path& path) {
    const timespec times[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(InterruptedSaves, ALaunchRemovesOnlyTheTemporaryFilesOfSavesWhoseWriterIsGone) {
    TempFolder folder;
    const RunningProcess other;
    const pid_t gone = GonePid();
    const auto path = [&](const std::string& name) { return folder.Path() / name; };
    folder.Write("GameData.json", R"({"AccumulatedScore": 12})");

    const std::vector<std::string> removed = {
        Temporary("GameData.json", gone),
        Temporary("SettingsData.json", gone, 3),
        Temporary("UserInfoData.json", gone, 1),
        // An earlier process under this pid: no write of this one is under way while it loads.
        Temporary("GameData.json", ::getpid(), 7),
        // The pid runs again after a restart, but not the process that wrote this.
        Temporary("SettingsData.json", other.pid, 2),
    };
    const std::vector<std::string> kept = {
        // Another running copy may be writing it right now.
        Temporary("GameData.json", other.pid, 4),
        // Not a save of the game's.
        Temporary("window.json", gone),
        Temporary("Notes.json", gone),
        // Not the names the writer gives.
        "GameData.json.tmp-" + std::to_string(gone),
        "GameData.json.tmp-" + std::to_string(gone) + "-",
        "GameData.json.tmp-x-0",
        "GameData.json.tmp--5-0",
        Temporary("GameData.json", gone) + ".bak",
        Temporary("GameData.json", gone).substr(1),
        "GameData.json.corrupt-20260101-000000",
    };
    for (const auto& name : removed) {
        Touch(path(name));
    }
    MakeAncient(path(removed.back()));
    for (const auto& name : kept) {
        Touch(path(name));
    }
    // Something else under a temporary name: a folder, and a link to a file that must not go with it.
    const auto folderName = Temporary("GameData.json", gone, 5);
    std::filesystem::create_directory(path(folderName));
    const auto linkName = Temporary("GameData.json", gone, 6);
    Touch(path("target"));
    std::filesystem::create_symlink(path("target"), path(linkName));

    GameSession session(folder.Path());
    session.Launch();

    EXPECT_EQ(session.game->AccumulatedScore, 12) << "the save itself is read";
    for (const auto& name : removed) {
        EXPECT_FALSE(std::filesystem::exists(path(name))) << name;
    }
    for (const auto& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(path(name))) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(path(folderName)));
    EXPECT_TRUE(std::filesystem::is_symlink(path(linkName)));
    EXPECT_TRUE(std::filesystem::exists(path("target")));
}

} // namespace
} // namespace zeroin::testing
