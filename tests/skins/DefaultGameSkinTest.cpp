#include "skins/DefaultGameSkin.hpp"

#include "platform/ui/UiImage.hpp"
#include "tests/support/GameFixture.hpp"

namespace zeroin::testing {
namespace {

class DefaultGameSkinTest : public GameFixture {
protected:
    DefaultGameSkinTest() {
        auto& object = engine.CreateObject("Backgrounds");
        first = &object.AddComponent<platform::UiImage>();
        second = &object.AddComponent<platform::UiImage>();
        skin = &assets.Add<DefaultGameSkin>("Daybreak");
        assets.EnableAll();
    }

    platform::UiImage* first = nullptr;
    platform::UiImage* second = nullptr;
    DefaultGameSkin* skin = nullptr;
};

TEST_F(DefaultGameSkinTest, CrossFadesTheSecondImageInWithARandomSprite) {
    // With a single sprite the random choice has one possible outcome.
    settings->BackgroundSprites = {"only.svg"};
    skin->backgroundSwapSpeed = 2.0F;
    // An odd starting colour, so that the reset to opaque white can be seen.
    first->SetColor({0.5F, 0.5F, 0.5F, 0.3F});
    skin->DoBackgroundsBehaviour(first, second);
    EXPECT_EQ(first->GetColor(), (platform::Color{1, 1, 1, 1}));
    EXPECT_EQ(second->GetColor(), (platform::Color{1, 1, 1, 0}));
    Step(0.1F);
    EXPECT_EQ(second->Sprite(), "only.svg");
    EXPECT_EQ(skin->CurrentBackground(), second);
    Step(0.1F);
    EXPECT_NEAR(second->GetColor().a, 0.2F, 1e-5F) << "a fifth of the way at speed 2 over 0.1 s";
    EXPECT_NEAR(first->GetColor().a, 0.8F, 1e-5F);
    // Forty more frames; the bounds leave room for a fade that nears its end values without quite
    // reaching them.
    StepFor(4.0F);
    EXPECT_GE(second->GetColor().a, 0.99F);
    EXPECT_LE(first->GetColor().a, 0.01F);
}

// The same slow skin as above: with reduced motion the frame that would start the fade shows the new
// background whole and the old one gone, and nothing lies between them on any frame.
TEST_F(DefaultGameSkinTest, ReducedMotionCutsWhereTheSkinWouldCrossFade) {
    settings->BackgroundSprites = {"only.svg"};
    settings->IsReducedMotion.SetValue(true);
    skin->backgroundSwapSpeed = 2.0F;
    skin->backgroundSwapInterval = 1.0F;
    skin->DoBackgroundsBehaviour(first, second);
    Step(0.1F);
    Step(0.1F);
    EXPECT_EQ(second->GetColor().a, 1.0F);
    EXPECT_EQ(first->GetColor().a, 0.0F);
    int swaps = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const auto* before = skin->CurrentBackground();
        Step(0.05F);
        swaps += skin->CurrentBackground() != before ? 1 : 0;
        for (const auto* image : {first, second}) {
            EXPECT_TRUE(image->GetColor().a == 0.0F || image->GetColor().a == 1.0F)
                << "frame " << frame << ": alpha " << image->GetColor().a;
        }
    }
    EXPECT_GE(swaps, 2) << "the swaps go on, every second, as cuts";
}

TEST_F(DefaultGameSkinTest, AFastSkinFadesInOneStepAndDeInitFreezesIt) {
    settings->BackgroundSprites = {"a.svg", "b.svg"};
    // Speed 100 over 0.1 s gives 10, far past a full fade, so the exact 1 and 0 below show that
    // the step is clamped.
    skin->backgroundSwapSpeed = 100.0F;
    skin->backgroundSwapInterval = 1000.0F;
    skin->DoBackgroundsBehaviour(first, second);
    Step(0.1F);
    Step(0.1F);
    EXPECT_EQ(second->GetColor().a, 1.0F);
    EXPECT_EQ(first->GetColor().a, 0.0F);
    skin->DeInit();
    const auto sprite = second->Sprite();
    StepFor(2.0F);
    EXPECT_EQ(second->Sprite(), sprite);
    EXPECT_EQ(engine.Find("[Action]: ClassicGameSkin: SwapBackground"), nullptr)
        << "the queue's host is gone";
}

TEST_F(DefaultGameSkinTest, WithoutBackgroundSpritesOnlyTheFadeRuns) {
    skin->backgroundSwapSpeed = 100.0F;
    second->SetSprite("kept.svg");
    skin->DoBackgroundsBehaviour(first, second);
    StepFor(0.5F);
    EXPECT_EQ(second->Sprite(), "kept.svg");
    // Having no sprites to choose from is a normal setup and must not be logged.
    EXPECT_TRUE(log.entries.empty());
}

} // namespace
} // namespace zeroin::testing
