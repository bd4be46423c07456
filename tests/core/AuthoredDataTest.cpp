/*
 * Loads the shipped game data after deliberate edits and checks that mistakes are refused with a
 * message naming the file and the member. The fixture copies the data to a temporary folder and
 * registers the asset types; Edit rewrites one JSON file there, and LoadError loads the folder and
 * turns an AssetError into text. Edits must come before the load. Tests that run through a table
 * of cases use a new database for each case and undo the edit afterwards, since the cases share
 * one folder.
 */
#include "app/GameAssetTypes.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "modes/ClassicGameMode.hpp"
#include "platform/data/Json.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "tests/support/GameSession.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeroin {
namespace {

// A copy of the shipped data in a temporary folder, with one file changed before loading.
class AuthoredData : public ::testing::Test {
protected:
    AuthoredData() {
        std::filesystem::copy(platform::AssetDatabase::DefaultFolder() / "data", folder.Path(),
                              std::filesystem::copy_options::recursive);
        RegisterGameAssetTypes(assets);
    }

    // Reads the whole file, lets the caller change the document and writes it back. The ordered
    // type keeps the members in their order, and the temporary output stream closes at the end of
    // its statement, so the file is complete before a load reads it.
    void Edit(const std::string& file, const std::function<void(nlohmann::ordered_json&)>& change) const {
        const auto path = folder.Path() / file;
        auto document = nlohmann::ordered_json::parse(std::ifstream(path));
        change(document);
        std::ofstream(path, std::ios::trunc) << document.dump(2);
    }

    // The load's error message, or empty when it loaded.
    std::string LoadError() {
        try {
            assets.LoadFolder(folder.Path());
        } catch (const platform::AssetError& error) {
            return error.what();
        }
        return {};
    }

    testing::TempFolder folder;
    platform::AssetDatabase assets;
};

TEST_F(AuthoredData, ShippedDataLoadsWithEveryMemberRead) {
    EXPECT_EQ(LoadError(), "");
    EXPECT_NE(assets.Find<ClassicGameMode>("Classic"), nullptr);
}

TEST_F(AuthoredData, AMemberNoCodeReadsFailsTheLoadNamingFileAndMember) {
    struct Case {
        const char* file;
        const char* member;
    };
    // A misspelling of each kind of asset, and one that the plain asset bases do not read.
    const std::vector<Case> cases{
        {"modes/Classic.json", "PlayTimeLenght"},       {"modes/Survival.json", "InputNumbersMaxNumbers"},
        {"boosters/ExtraLife.json", "LiveCount"},       {"skins/Candy.json", "BackgroundSwapSpeed"},
        {"CloudBackend.json", "isAutologin"},           {"SettingsData.json", "GameMode"},
        {"boosters/ExtraTime.json", "ResetOnPlayMode"}, {"DefaultNativeShare.json", "ResetOnPlayMode"},
    };
    for (const auto& c : cases) {
        platform::AssetDatabase fresh;
        RegisterGameAssetTypes(fresh);
        // The value does not matter here: the member's name alone must cause the refusal.
        Edit(c.file, [&](auto& document) { document["fields"][c.member] = 5.0; });
        try {
            fresh.LoadFolder(folder.Path());
            ADD_FAILURE() << "accepted " << c.member << " in " << c.file;
        } catch (const platform::AssetError& error) {
            // The message has to hold the path, then the member, as in "/modes/Classic.json:
            // PlayTimeLenght: ", so naming just one of them is not enough.
            EXPECT_NE(std::string(error.what()).find("/" + std::string(c.file) + ": " + c.member + ": "),
                      std::string::npos)
                << error.what();
        }
        // Without this the next case would load two misspellings and could be refused for the
        // wrong one.
        Edit(c.file, [&](auto& document) { document["fields"].erase(c.member); });
    }
}

TEST_F(AuthoredData, AMisspeltFieldsObjectIsNotSilentlyEmpty) {
    // The members move unchanged under the wrong key, so a loader that merely missed "fields"
    // would give an asset with default values and no error.
    Edit("modes/Classic.json", [](auto& document) {
        document["feilds"] = document["fields"];
        document.erase("fields");
    });
    const auto error = LoadError();
    EXPECT_NE(error.find("modes/Classic.json"), std::string::npos) << error;
    EXPECT_NE(error.find("\"feilds\""), std::string::npos) << error;
}

TEST_F(AuthoredData, ResetOnPlayModeIsReadFromTheFile) {
    Edit("modes/Classic.json", [](auto& document) {
        // Turning the reset off requires stored references, so the edit supplies them too; the
        // next test shows the refusal when Settings is absent.
        document["fields"]["ResetOnPlayMode"] = false;
        document["fields"]["Game"] = "GameData";
        document["fields"]["Settings"] = "SettingsData";
        document["fields"]["Debugger"] = "DefaultDebugger";
    });
    ASSERT_EQ(LoadError(), "");
    auto* classic = assets.Find<ClassicGameMode>("Classic");
    auto* survival = assets.Find<ClassicGameMode>("Survival");
    // Both modes start at 40, and Survival, which keeps its file as shipped, shows that EnableAll
    // does reset: it drops to 0 while Classic stays at 40.
    classic->HiScore = 40;
    survival->HiScore = 40;
    assets.EnableAll();
    EXPECT_EQ(classic->HiScore, 40) << "no reset for the asset that turned it off";
    EXPECT_EQ(survival->HiScore, 0);
}

TEST_F(AuthoredData, ResetOnPlayModeOffWithoutStoredReferencesIsRefused) {
    // Game is given and Settings is not, so the message must name the reference that is lacking.
    Edit("modes/Classic.json", [](auto& document) {
        document["fields"]["ResetOnPlayMode"] = false;
        document["fields"]["Game"] = "GameData";
    });
    const auto error = LoadError();
    EXPECT_NE(error.find("/modes/Classic.json: ResetOnPlayMode: "), std::string::npos) << error;
    EXPECT_NE(error.find("Settings"), std::string::npos) << error;
}

TEST_F(AuthoredData, ModeSettingsOutsideTheGeneratorAreRefusedAtLoad) {
    struct Case {
        std::vector<std::pair<const char*, nlohmann::ordered_json>> values;
        // The member named in the message, which need not be the one edited: raising
        // InputNumbersPercentRangeMin to 30 is reported against InputNumbersPercentRangeMax.
        const char* refused;
    };
    // Some limits depend on a second member: a divide count of 9 does not fit a maximum number of
    // 8, a maximum of 3 is below the file's divide count of 4, and a target range of 9 to 9 is
    // refused because its ends are equal.
    const std::vector<Case> cases{
        {{{"InputNumbersDivideCount", 9}, {"InputNumbersMaxNumber", 8}}, "InputNumbersMaxNumber"},
        {{{"InputNumbersDivideCount", 0}}, "InputNumbersDivideCount"},
        {{{"InputNumbersDivideCount", -3}}, "InputNumbersDivideCount"},
        {{{"InputNumbersMaxNumber", 3}}, "InputNumbersMaxNumber"},
        {{{"TargetNumberRangeMin", 1}}, "TargetNumberRangeMin"},
        {{{"TargetNumberRangeMin", 9}, {"TargetNumberRangeMax", 9}}, "TargetNumberRangeMax"},
        {{{"InputNumbersPercentRangeMin", 30.0}}, "InputNumbersPercentRangeMax"},
    };
    for (const auto& c : cases) {
        platform::AssetDatabase fresh;
        RegisterGameAssetTypes(fresh);
        Edit("modes/Survival.json", [&](auto& document) {
            for (const auto& [member, value] : c.values) {
                document["fields"][member] = value;
            }
        });
        try {
            fresh.LoadFolder(folder.Path());
            ADD_FAILURE() << "accepted the settings refused by " << c.refused;
        } catch (const platform::AssetError& error) {
            EXPECT_NE(
                std::string(error.what()).find(std::string("/modes/Survival.json: ") + c.refused + ": "),
                std::string::npos)
                << error.what();
        }
        // Puts back each member that a case above may change, so that the next case is refused for
        // its own values. A new case that edits another member needs a line here.
        Edit("modes/Survival.json", [](auto& document) {
            document["fields"]["InputNumbersDivideCount"] = 4;
            document["fields"]["InputNumbersMaxNumber"] = 8;
            document["fields"]["TargetNumberRangeMin"] = 5;
            document["fields"]["TargetNumberRangeMax"] = 20;
            document["fields"]["InputNumbersPercentRangeMin"] = 1.0;
        });
    }
    EXPECT_EQ(LoadError(), "") << "the edits were put back";
}

TEST_F(AuthoredData, SettingsOnTheLimitsLoad) {
    // The accepted side of the limits above: a divide count equal to the maximum number (8 and 8),
    // a target minimum of 2 where 1 is refused, and a target maximum just one above it.
    Edit("modes/Classic.json", [](auto& document) {
        document["fields"]["InputNumbersDivideCount"] = 8;
        document["fields"]["InputNumbersMaxNumber"] = 8;
        document["fields"]["TargetNumberRangeMin"] = 2;
        document["fields"]["TargetNumberRangeMax"] = 3;
        document["fields"]["InputNumbersPercentRangeMin"] = 25.0;
    });
    EXPECT_EQ(LoadError(), "");
}

} // namespace
} // namespace zeroin
