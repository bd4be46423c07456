// Shipped files that are no file to read, met by each reader of authored data.
#include "platform/engine/AuthoredFile.hpp"

#include "platform/engine/Asset.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/os/FileSystem.hpp"
#include "platform/ui/SceneFile.hpp"
#include "tests/support/GameSession.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zeroin::testing {
namespace {

using platform::MaxAuthoredFileBytes;

struct BadFile {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::string said; // after the file's path
};

void Pipe(const std::filesystem::path& file) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << std::strerror(errno);
}

const std::vector<BadFile>& BadFiles() {
    static const std::vector<BadFile> files{
        {"APipe", Pipe, " is not a regular file"},
        // Valid JSON had it been read: the size alone refuses it.
        {"Oversized",
         [](const auto& file) {
             std::ofstream(file) << "[" << std::string(MaxAuthoredFileBytes, ' ') << "]";
         },
         " is larger than 4194304 bytes"},
        {"TooDeep",
         [](const auto& file) { std::ofstream(file) << std::string(65, '[') << std::string(65, ']'); },
         ": not valid JSON: nested deeper than 64 levels"},
        {"ALinkToADevice", [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); },
         " is not a regular file"},
    };
    return files;
}

TEST(AuthoredFileTest, EachReaderRefusesWhatIsNoFileToReadNamingIt) {
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path& folder, const std::filesystem::path& file)> read;
    } readers[] = {
        {"AssetData", [](const auto& folder, const auto&) { platform::AssetDatabase().LoadFolder(folder); }},
        {"Scene",
         [](const auto&, const auto& file) {
             platform::Engine engine;
             platform::SceneFile::Load(engine, file);
         }},
        {"Json", [](const auto&, const auto& file) { platform::ReadAuthoredJson(file); }},
    };
    TempFolder temp;
    for (const auto& reader : readers) {
        for (const auto& bad : BadFiles()) {
            const auto folder = temp.Path() / reader.name / bad.name;
            std::filesystem::create_directories(folder);
            const auto file = folder / "Game.json";
            bad.make(file);
            try {
                reader.read(folder, file);
                ADD_FAILURE() << reader.name << ", " << bad.name << ": read";
            } catch (const platform::AssetError& failure) {
                EXPECT_NE(std::string(failure.what()).find(file.string() + bad.said), std::string::npos)
                    << reader.name << ", " << bad.name << ": " << failure.what();
            }
        }
    }
}

TEST(AuthoredFileTest, ASceneThatIsNoObjectWithObjectsIsRefusedNamingIt) {
    TempFolder temp;
    for (const char* scene : {"[]", R"({"object": []})"}) {
        temp.Write("Game.json", scene);
        platform::Engine engine;
        try {
            platform::SceneFile::Load(engine, temp.Path() / "Game.json");
            ADD_FAILURE() << scene << ": loaded";
        } catch (const platform::AssetError& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      (temp.Path() / "Game.json").string() + ": a scene file is an object with \"objects\"")
                << scene;
        }
    }
}

// Whoever installs the data may link its files; the saves' folder is the player's and refuses links.
TEST(AuthoredFileTest, ALinkToAFileIsReadAsThatFile) {
    TempFolder temp;
    temp.Write("real.json", R"({"objects": []})");
    std::filesystem::create_symlink(temp.Path() / "real.json", temp.Path() / "linked.json");
    EXPECT_EQ(platform::ReadAuthoredFile(temp.Path() / "linked.json"), R"({"objects": []})");
    EXPECT_THROW(platform::FileSystem::ReadRegularFile(temp.Path() / "linked.json", MaxAuthoredFileBytes),
                 platform::UnusableFileError);
    try {
        platform::ReadAuthoredFile(temp.Path() / "absent.json");
        ADD_FAILURE() << "a missing file read";
    } catch (const platform::AssetError& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  (temp.Path() / "absent.json").string() + ": there is no such file");
    }
}

} // namespace
} // namespace zeroin::testing
