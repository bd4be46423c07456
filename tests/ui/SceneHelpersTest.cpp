/*
 * Checks two scene helpers, one that spawns copies of template objects under its host and one that
 * moves a rectangle to a target position. Both can act on creation, on enabling or on the first
 * frame. The tests therefore walk an object through these moments in that order, inactive first,
 * then active, then one Step, and look at the result after each. Tables hold the expected state
 * for each setting.
 */
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/SceneFile.hpp"
#include "tests/support/GameFixture.hpp"
#include "ui/ChildObjectSpawner.hpp"
#include "ui/ObjectSetData.hpp"
#include "ui/UiRepositioner.hpp"

namespace zeroin::testing {
namespace {

class SceneHelpersTest : public GameFixture {
protected:
    SceneHelpersTest() {
        templates = &assets.Add<ObjectSetData>("Templates");
        templates->Objects = {platform::Json::parse(R"({"name": "Panel", "rect": [50, 60, 10, 10]})")};
        assets.EnableAll();
    }

    // The host stays inactive while the spawner's fields are filled in. OnCreated is called by
    // hand after that, because a WhenCreated spawner copies at once and needs its template set and
    // its position flag by then.
    ChildObjectSpawner& AddSpawner(ChildObjectSpawner::SpawnWhen when, bool worldStays = false) {
        auto& host = engine.CreateObject("Host");
        host.SetActive(false);
        host.AddComponent<platform::RectTransform>(platform::Rect{20, 30, 100, 100});
        auto& spawner = host.AddComponent<ChildObjectSpawner>();
        spawner.objectsSet = templates;
        spawner.spawnWhen = when;
        spawner.isWorldPositionStays = worldStays;
        spawner.OnCreated();
        return spawner;
    }

    ObjectSetData* templates = nullptr;
};

TEST_F(SceneHelpersTest, CopiesKeepTheTemplateNameAndAreMadeAtTheChosenMoment) {
    // Each row gives the total number of children at four moments. WhenEnabled reads 0, 1, 1, 2:
    // nothing on creation, one copy on activation, none from the frame, and one more on the second
    // activation. The other two settings copy once and ignore later activations.
    const struct {
        ChildObjectSpawner::SpawnWhen when;
        std::size_t afterCreate, afterEnable, afterFirstFrame, afterSecondEnable;
    } cases[] = {
        {ChildObjectSpawner::SpawnWhen::WhenCreated, 1, 1, 1, 1},
        {ChildObjectSpawner::SpawnWhen::WhenStarted, 0, 0, 1, 1},
        {ChildObjectSpawner::SpawnWhen::WhenEnabled, 0, 1, 1, 2},
    };
    for (const auto& c : cases) {
        auto& spawner = AddSpawner(c.when);
        auto& host = spawner.Owner();
        EXPECT_EQ(host.Children().size(), c.afterCreate);
        host.SetActive(true);
        EXPECT_EQ(host.Children().size(), c.afterEnable);
        Step();
        EXPECT_EQ(host.Children().size(), c.afterFirstFrame);
        host.SetActive(false);
        host.SetActive(true);
        EXPECT_EQ(host.Children().size(), c.afterSecondEnable);
        EXPECT_EQ(host.Children().front()->Name(), "Panel");
        engine.Destroy(host);
        Step();
    }
}

TEST_F(SceneHelpersTest, ACopyKeepsItsPlaceOnScreenOrRelativeToTheSpawner) {
    for (const bool worldStays : {false, true}) {
        auto& spawner = AddSpawner(ChildObjectSpawner::SpawnWhen::WhenCreated, worldStays);
        const auto world =
            spawner.Owner().Children().front()->GetComponent<platform::RectTransform>()->WorldRect();
        // The template sits at 50, 60 and the host at 20, 30. Keeping the world position leaves
        // 50, 60; otherwise the template's position counts from the host, giving 20 + 50 = 70 and
        // 30 + 60 = 90. The size stays 10 by 10 in both cases.
        const platform::Rect expected =
            worldStays ? platform::Rect{50, 60, 10, 10} : platform::Rect{70, 90, 10, 10};
        EXPECT_EQ(world, expected);
        engine.Destroy(spawner.Owner());
        Step();
    }
}

TEST_F(SceneHelpersTest, TheRepositionerMovesAtItsMoment) {
    // The flags say whether the object has already moved at that moment. WhenStarted is false in
    // both, since it moves only in the first frame.
    const struct {
        UiRepositioner::RepositionAt at;
        bool movedWhenCreated, movedWhenEnabled;
    } cases[] = {{UiRepositioner::RepositionAt::WhenCreated, true, true},
                 {UiRepositioner::RepositionAt::WhenEnabled, false, true},
                 {UiRepositioner::RepositionAt::WhenStarted, false, false}};
    const platform::Vec3 target{5, 6, 7};
    for (const auto& c : cases) {
        auto& object = engine.CreateObject("Moved");
        object.SetActive(false);
        // The rectangle starts away from the target, so a comparison that comes out false really
        // means it has not moved yet.
        auto& rect = object.AddComponent<platform::RectTransform>(platform::Rect{1, 2, 3, 4});
        object.AddComponent<UiRepositioner>(&rect, c.at, target);
        EXPECT_EQ(rect.LocalPosition() == target, c.movedWhenCreated);
        object.SetActive(true);
        EXPECT_EQ(rect.LocalPosition() == target, c.movedWhenEnabled);
        Step();
        // After one frame the three settings agree.
        EXPECT_EQ(rect.LocalPosition(), target);
        engine.Destroy(object);
        Step();
    }
}

} // namespace
} // namespace zeroin::testing
