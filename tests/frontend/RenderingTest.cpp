#include "app/sdl/SvgSize.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiImage.hpp"
#include "platform/ui/UiTree.hpp"
#include "tests/frontend/FrontEndFixture.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace zeroin::testing {
namespace {

// What drawing a frame costs: which sprites it rasterises, counted by the renderer.
class RenderingTest : public FrontEndFixture {
protected:
    std::uint64_t BackgroundRasterisations() {
        std::uint64_t sum = 0;
        for (const auto& sprite : settings->BackgroundSprites) {
            sum += frontEnd->Renderer().Rasterisations(sprite);
        }
        return sum;
    }

    // The engine owns the object, so the reference is good as long as the object lives. Call it
    // once per test: the seam test finds the object again by the name Probe, which would be
    // ambiguous with two.
    platform::UiImage& Probe(const std::string& sprite) {
        auto& probe = engine.CreateObject("Probe");
        probe.AddComponent<platform::RectTransform>(platform::Rect{40, 100, 240, 96});
        probe.AddComponent<platform::UiElement>("Probe", "Test", true);
        auto& image = probe.AddComponent<platform::UiImage>();
        image.SetSprite(sprite);
        return image;
    }
};

TEST_F(RenderingTest, SwapsToAnyBackgroundRasteriseNothingOnTheFrame) {
    ASSERT_GT(settings->BackgroundSprites.size(), 1U);
    Frames(1);
    // Sprites still being prepared would be counted after the baseline and look like work done by
    // the swaps.
    frontEnd->Renderer().FinishPreparing();
    const auto before = BackgroundRasterisations();
    auto& first = Get<platform::UiImage>("Game/Backgrounds/Background1");
    auto& second = Get<platform::UiImage>("Game/Backgrounds/Background2");
    // Every background on either image, mid-fade, and again once the textures' idle time has passed.
    for (int round = 0; round < 2; ++round) {
        for (const auto& sprite : settings->BackgroundSprites) {
            first.SetSprite(sprite);
            second.SetSprite(sprite);
            second.SetColor({1.0F, 1.0F, 1.0F, 0.5F});
            Frames(2);
        }
        Frames(200);
    }
    // The skin's own swaps on top.
    Run(12.0F);
    EXPECT_EQ(BackgroundRasterisations(), before);
}

TEST_F(RenderingTest, TheFirstFrameShowsTheBackgroundSmallerAndTheSettledFrameAtFullSize) {
    // After the first frame the clock stands still, so that no fade or show moves anything.
    const auto still = [this](const std::string& name) {
        auto file = std::filesystem::path(ZEROIN_SCREENSHOT_DIR) / (name + ".png");
        std::filesystem::remove(file);
        engine.GetApplication().CaptureScreenshot(file);
        frontEnd->Frame(0.0F);
        return file;
    };
    const auto first = Screenshot("rendering-first-frame");
    frontEnd->Renderer().FinishPreparing();
    // The stand-in is replaced, and its texture destroyed the frame after.
    frontEnd->Frame(0.0F);
    frontEnd->Frame(0.0F);
    const auto settled = still("rendering-settled");
    frontEnd->Renderer().Invalidate();
    const auto redrawn = still("rendering-redrawn");
    const auto a = PixelsIn(first, "Game");
    const auto b = PixelsIn(settled, "Game");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    // The settled frame is the full size's: as drawn afresh, nothing left of the stand-in.
    EXPECT_EQ(b, PixelsIn(redrawn, "Game"));
    EXPECT_NE(a, b) << "the first frame waited for the full size";
    long sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b);
    }
    EXPECT_LT(static_cast<double>(sum) / static_cast<double>(3 * a.size()), 5.0);
}

TEST_F(RenderingTest, SpritesAreRasterisedOnlyAtTheSizeDrawn) {
    // Sliced and kept at its aspect, each needs its natural size, which the document tells.
    const std::string sprite = "sprites/ui/app-icon.svg";
    auto& sliced = Probe(sprite);
    sliced.SetSlice(32.0F, 12.0F);
    Frames(2);
    // Rasterising once to learn the natural size and again to draw would make this 2.
    EXPECT_EQ(frontEnd->Renderer().Rasterisations(sprite), 1U) << "sliced";
    // Slicing is switched off first so that the aspect setting alone decides the drawn size. The
    // count goes on from 1, so 2 means one more rasterisation for the new size.
    sliced.SetSlice(0.0F, 0.0F);
    sliced.SetPreserveAspect(true);
    Frames(2);
    EXPECT_EQ(frontEnd->Renderer().Rasterisations(sprite), 2U) << "kept at its aspect";
}

TEST_F(RenderingTest, ASpriteLeftUndrawnIsRasterisedAgainOnlyAfterTheIdleTime) {
    const std::string sprite = "sprites/ui/app-icon.svg";
    auto& probe = Probe(sprite);
    Frames(2);
    ASSERT_EQ(frontEnd->Renderer().Rasterisations(sprite), 1U);
    // Transparent, the image is not drawn: for a moment its texture stays, for two idle times it goes.
    for (const auto& [hiddenFrames, rasterised] : {std::pair{10, 1U}, std::pair{250, 2U}}) {
        probe.SetColor({1.0F, 1.0F, 1.0F, 0.0F});
        Frames(hiddenFrames);
        probe.SetColor({1.0F, 1.0F, 1.0F, 1.0F});
        Frames(1);
        EXPECT_EQ(frontEnd->Renderer().Rasterisations(sprite), rasterised)
            << hiddenFrames << " frames hidden";
    }
}

TEST_F(RenderingTest, ASlicedSpriteAtAFractionalPlaceShowsNoSeams) {
    // Nine pieces placed one by one at fractional edges round apart and let what is under them show
    // through a column or a row of pixels.
    auto& tile = Probe("sprites/ui/tile.svg");
    tile.SetSlice(48.0F, 30.0F);
    auto& transform = *Object("Probe").GetComponent<platform::RectTransform>();
    for (const platform::Rect rect :
         {platform::Rect{40.4F, 100.3F, 240.5F, 96.6F}, platform::Rect{41.7F, 101.6F, 201.3F, 90.2F}}) {
        transform.SetLocal(rect);
        const auto png = Screenshot("rendering-sliced-tile");
        const auto drawn =
            frontEnd->Renderer().Canvas().ToPixels(platform::UiTree::ScreenRect(Object("Probe")));
        // As PixelsIn counts them: the columns from the first to the last pixel the rectangle touches.
        const int width = static_cast<int>(drawn.x + drawn.w) - static_cast<int>(drawn.x);
        const auto pixels = PixelsIn(png, "Probe");
        ASSERT_FALSE(pixels.empty());
        // The pixels come row by row, so the width has to match what PixelsIn used or each row
        // would be read shifted. A rectangle from 40.4 that is 240.5 wide in pixels ends at 280.9,
        // which gives 280 - 40 = 240 columns.
        const int rows = static_cast<int>(pixels.size()) / width;
        // The face is one colour across a row, away from the rounded ends; a seam shows as a darker pixel.
        for (const int row : {rows / 3, rows / 2}) {
            const auto face = pixels[static_cast<std::size_t>(row * width + width / 2)];
            for (int x = 12; x < width - 12; ++x) {
                const auto p = pixels[static_cast<std::size_t>(row * width + x)];
                // The tolerance is for the sum over the three channels: 2 off in each still
                // passes, while 3, 2 and 2 make 7 and fail.
                EXPECT_LE(std::abs(p.r - face.r) + std::abs(p.g - face.g) + std::abs(p.b - face.b), 6)
                    << "row " << row << ", column " << x << " of " << width << " at x " << rect.x;
            }
        }
    }
}

TEST(OffscreenRendererTest, TheOffscreenDriverIsDrawnInSoftwareWhateverIsAsked) {
    // With OpenGL, the offscreen driver's present flushes nothing and every frame's drawing piles up.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform::Engine engine;
    sdl::SdlFrontEnd::Options options;
    options.assets = platform::AssetDatabase::DefaultFolder();
    options.softwareRenderer = false;
    sdl::SdlFrontEnd frontEnd(engine, options);
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(SDL_GetWindowFromID(frontEnd.WindowId())), &info), 0);
    EXPECT_STREQ(info.name, "software");
}

std::string Document(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SvgSizeTest, EveryShippedSvgReadsAsTheSizeItIsRasterisedAt) {
    int checked = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(platform::AssetDatabase::DefaultFolder())) {
        if (entry.path().extension() != ".svg") {
            continue;
        }
        const auto size = sdl::ReadSvgSize(Document(entry.path()));
        ASSERT_TRUE(size.has_value()) << entry.path();
        SDL_RWops* source = SDL_RWFromFile(entry.path().string().c_str(), "rb");
        SDL_Surface* surface = IMG_LoadSVG_RW(source);
        // IMG_LoadSVG_RW leaves the source open, so it is closed here.
        SDL_RWclose(source);
        ASSERT_NE(surface, nullptr) << entry.path();
        // A fractional size takes up a whole pixel more: 12.5 is rasterised 13 wide.
        EXPECT_EQ(static_cast<int>(std::ceil(size->width)), surface->w) << entry.path();
        EXPECT_EQ(static_cast<int>(std::ceil(size->height)), surface->h) << entry.path();
        SDL_FreeSurface(surface);
        ++checked;
    }
    // Without a lower bound the test would pass on a folder with no pictures in it.
    EXPECT_GT(checked, 20);
}

TEST(SvgSizeTest, SizesInPixelsAreReadAndOthersLeftToTheRasteriser) {
    struct Case {
        const char* document;
        float width;
        float height;
    };
    // Width and height on the svg element win over the viewBox: the second case gives 12.5 by 40,
    // not 1 by 1. Without them the last two numbers of the viewBox count, as in 64 by 32. The
    // other names are decoys: a child's width, stroke-width, and an svgfoo tag inside a comment.
    const Case read[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="128">)", 256, 128},
        {R"(<?xml version="1.0"?><svg width='12.5px' height = "40px" viewBox="0 0 1 1">)", 12.5F, 40},
        {R"(<svg viewBox="0 0 1080 1920"><rect width="5" height="5"/></svg>)", 1080, 1920},
        {R"(<svg viewBox="-10,-10, 64,32" stroke-width="3">)", 64, 32},
        {"<!-- <svgfoo width=\"1\" height=\"1\"> --><svg\nwidth=\"7\"\theight=\"9\">", 7, 9},
    };
    for (const auto& c : read) {
        const auto size = sdl::ReadSvgSize(c.document);
        ASSERT_TRUE(size.has_value()) << c.document;
        EXPECT_FLOAT_EQ(size->width, c.width) << c.document;
        EXPECT_FLOAT_EQ(size->height, c.height) << c.document;
    }
    // An empty result covers units other than px, percentages even beside a viewBox, one dimension
    // without the other, sizes that are zero or negative, and a tag that is not closed.
    const char* unread[] = {
        R"(<svg width="10mm" height="10mm">)",
        R"(<svg width="100%" height="100%" viewBox="0 0 5 5">)",
        R"(<svg width="10">)",
        R"(<svg><circle r="4"/></svg>)",
        R"(<svg viewBox="0 0 0 5">)",
        R"(<svg width="-3" height="4">)",
        R"(<svg width="3" height="4")",
        "not a picture",
    };
    for (const char* document : unread) {
        EXPECT_FALSE(sdl::ReadSvgSize(document).has_value()) << document;
    }
}

// What the renderer does per frame, counted: the window filled about once, few draw calls, and nothing
// presented while nothing moves.
struct CountsCase {
    const char* name;
    bool play;
    // Limits between fades and during them.
    double steadyAreas;
    double fadingAreas;
};

class RenderCountsTest : public FrontEndFixture, public ::testing::WithParamInterface<CountsCase> {
protected:
    struct Tally {
        int frames = 0;
        int presented = 0;
        double areas = 0.0;
        int maxCalls = 0;
        // Window areas filled per frame presented.
        double Areas() const { return presented > 0 ? areas / presented : 0.0; }
    };

    // Frames of `seconds`, those with the backgrounds' colours moving (`fading`) or not counted apart.
    std::pair<Tally, Tally> Count(float seconds) {
        const auto& first = Get<platform::UiImage>("Game/Backgrounds/Background1");
        const auto& second = Get<platform::UiImage>("Game/Backgrounds/Background2");
        Tally steady;
        Tally fading;
        for (float t = 0.0F; t < seconds; t += Frame) {
            const float before = first.GetColor().a + second.GetColor().a * 2.0F;
            frontEnd->Frame(Frame);
            Tally& tally = before != first.GetColor().a + second.GetColor().a * 2.0F ? fading : steady;
            const auto& counts = frontEnd->Renderer().Counts();
            ++tally.frames;
            tally.presented += counts.drawn ? 1 : 0;
            tally.areas += counts.windowAreas;
            tally.maxCalls = std::max(tally.maxCalls, counts.drawCalls);
        }
        return {steady, fading};
    }
};

TEST_P(RenderCountsTest, TheWindowIsFilledAboutOnceAndOnlyWhatMovedIsPresented) {
    const CountsCase& c = GetParam();
    // The same deals, backgrounds and taps every run: what a frame draws depends on them (the digits,
    // the tiles left), and the limits below hold for this play, not for every possible one.
    platform::EngineContext::Current().RandomSource().Seed(20270102);
    const struct FixedShuffles {
        FixedShuffles() {
            platform::ShuffleGenerator::SetSeedSource([next = 0U]() mutable { return ++next; });
        }
        ~FixedShuffles() { platform::ShuffleGenerator::UseTickCountSeed(); }
    } fixedShuffles;
    ToGameMenu();
    if (c.play) {
        Tap(Tile(0));
    }
    // Long enough for a swap of the backgrounds.
    const auto [steady, fading] = Count(c.play ? 8.0F : 10.0F);
    ASSERT_GT(steady.frames, 0);
    ASSERT_GT(fading.frames, 0) << "no fade ran";
    EXPECT_LE(steady.Areas(), c.steadyAreas);
    EXPECT_LE(fading.Areas(), c.fadingAreas);
    // The texts share atlas pages, so they go in a few calls whatever their colours.
    EXPECT_LE(std::max(steady.maxCalls, fading.maxCalls), 30);
    // A frame of a fade whose colours round as the last one's shows nothing new.
    EXPECT_GT(fading.presented, fading.frames / 3) << "the fade is not shown";
    if (!c.play) {
        // One frame after a fade composites the backgrounds; none moves after it.
        EXPECT_LE(steady.presented, 1) << "frames shown between fades of an idle menu";
    }
}

// FIXME: during a fade both backgrounds are drawn straight (two window areas: the black backdrop is taken
// into the first) and the screen's panels over them as well, about 1.3 areas more; the limit of 2.5 needs
// the backgrounds left out where an opaque panel (the score bar) hides them. The one frame an idle menu
// shows between fades composites its whole screen, hence its steady limit.
INSTANTIATE_TEST_SUITE_P(Screens, RenderCountsTest,
                         ::testing::Values(CountsCase{"IdleMenu", false, 4.5, 4.5},
                                           CountsCase{"Play", true, 1.5, 2.75}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderingTest, TheCompositedBackdropShowsThePixelsDrawnStraight) {
    ToGameMenu();
    // Past the first fade, whose steps would set the colours back: between fades they stay.
    auto& first = Get<platform::UiImage>("Game/Backgrounds/Background1");
    auto& second = Get<platform::UiImage>("Game/Backgrounds/Background2");
    int still = 0;
    for (int i = 0; i < 900 && still < 3; ++i) {
        const float before = first.GetColor().a + 2.0F * second.GetColor().a;
        Frames(1);
        still = before == first.GetColor().a + 2.0F * second.GetColor().a ? still + 1 : 0;
    }
    ASSERT_EQ(still, 3) << "the backgrounds never rest";
    // Mid-fade colours make the clear show through both backgrounds.
    first.SetColor({1.0F, 1.0F, 1.0F, 0.6F});
    second.SetColor({1.0F, 1.0F, 1.0F, 0.3F});
    Frames(3);
    // Drawn through the composited texture, whether it is made in this frame or was made before.
    const auto composited = Screenshot("rendering-composited");
    frontEnd->Renderer().SetCompositing(false);
    const auto straight = Screenshot("rendering-straight");
    ASSERT_GT(frontEnd->Renderer().Counts().windowAreas, 2.5) << "the backdrop is still composited";
    const auto a = PixelsIn(composited, "Game");
    const auto b = PixelsIn(straight, "Game");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        worst = std::max(
            {worst, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
    }
    EXPECT_LE(worst, 1);
}

// Mid-fade, the backgrounds over the backdrop, with the screen over them, blend as each layer drawn on its
// own would: each pixel is the backdrop's (both backgrounds clear) plus each background's share of the
// difference it makes, the second's at its alpha and the first's at its alpha under the second's rest.
TEST_F(RenderingTest, AFadeShowsEachBackgroundAtItsShare) {
    ToGameMenu();
    auto& first = Get<platform::UiImage>("Game/Backgrounds/Background1");
    auto& second = Get<platform::UiImage>("Game/Backgrounds/Background2");
    const auto shot = [&](float a1, float a2, const char* name) {
        first.SetColor({1.0F, 1.0F, 1.0F, a1});
        second.SetColor({1.0F, 1.0F, 1.0F, a2});
        frontEnd->Frame(0.0F);
        return PixelsIn(Screenshot(name), "Game");
    };
    // Frames of no time: the skin's fade does not move the colours set here.
    const auto backdrop = shot(0.0F, 0.0F, "fade-backdrop");
    const auto one = shot(1.0F, 0.0F, "fade-first");
    const auto two = shot(0.0F, 1.0F, "fade-second");
    constexpr float A1 = 0.6F;
    constexpr float A2 = 0.3F;
    const auto mixed = shot(A1, A2, "fade-mixed");
    ASSERT_FALSE(mixed.empty());
    ASSERT_EQ(mixed.size(), backdrop.size());
    float worst = 0.0F;
    const auto expect = [&](int d, int b1, int b2) {
        return static_cast<float>(d) + A2 * static_cast<float>(b2 - d) +
               (1.0F - A2) * A1 * static_cast<float>(b1 - d);
    };
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        worst = std::max(
            {worst, std::abs(static_cast<float>(mixed[i].r) - expect(backdrop[i].r, one[i].r, two[i].r)),
             std::abs(static_cast<float>(mixed[i].g) - expect(backdrop[i].g, one[i].g, two[i].g)),
             std::abs(static_cast<float>(mixed[i].b) - expect(backdrop[i].b, one[i].b, two[i].b))});
    }
    EXPECT_LE(worst, 3.0F);
}

} // namespace
} // namespace zeroin::testing
