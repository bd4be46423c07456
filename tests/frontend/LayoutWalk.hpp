#pragma once

#include "platform/ui/Text.hpp"
#include "platform/ui/UiCanvas.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiImage.hpp"
#include "skins/GameSkinScriptable.hpp"
#include "tests/frontend/FrontEndFixture.hpp"

#include <string>
#include <tuple>
#include <vector>

namespace zeroin::testing {

struct Shape {
    const char* name;
    int width;
    int height;
};

// A 9:16 phone, a tall 9:19.5 one and a wide desktop window.
inline const Shape Shapes[] = {{"Phone", 360, 640}, {"TallPhone", 360, 780}, {"WideWindow", 960, 540}};

// Every shape with every skin, by the skin's position in the shipped list.
using ShapeAndSkin = std::tuple<Shape, std::size_t>;

// Walks the player through every screen and sheet, writing each to "<build>/screens/layout-<shape>-<skin>-
// <screen>.png" and checking what can be read off the drawing: the window filled, the controls clear of
// the edges, and every text inside its box.
class LayoutWalk : public FrontEndFixture {
protected:
    LayoutWalk(const std::string& serviceAddress, const Shape& shape, std::size_t skin)
        : FrontEndFixture(serviceAddress, shape.width, shape.height), shape(shape), skin(skin) {
        engine.GetApplication().SetUrlOpener(std::make_unique<NoViewer>(opened));
    }

    std::string Name() const { return std::string(shape.name) + "-" + settings->GameSkins.at(skin)->Name(); }

    void StartOnTheSkin() {
        game->GameSkin.SetValue(settings->GameSkins.at(skin));
        Frames(20);
    }

    // Fully shown screens, after a show animation has ended.
    void Settle() { Frames(14); }

    void Shot(const std::string& screen) {
        const auto png = Screenshot("layout-" + Name() + "-" + screen);
        ExpectFilled(png, screen);
        ExpectControlsClearOfTheEdges(screen);
        ExpectTextsInTheirBoxes(screen);
        ExpectOpaqueSheets(screen);
    }

    // The screen reaches every edge of the window: no letterbox bars of the clear colour.
    void ExpectFilled(const std::filesystem::path& png, const std::string& screen) {
        const auto window = PixelsIn(png, "Game");
        ASSERT_EQ(window.size(), static_cast<std::size_t>(shape.width * shape.height));
        const Rgb clear{0, 0, 0};
        for (const std::size_t at :
             {std::size_t{0}, static_cast<std::size_t>(shape.width - 1),
              window.size() - static_cast<std::size_t>(shape.width), window.size() - 1}) {
            EXPECT_FALSE(window[at] == clear) << screen << ": a corner shows the clear colour";
        }
    }

    // Every control that takes taps keeps 16 reference px from the edges.
    static void ExpectControlsClearOfTheEdges(const std::string& screen) {
        const auto visible = platform::UiCanvas::VisibleArea();
        constexpr float Margin = 16.0F - 0.01F;
        for (const auto& node : platform::UiTree::Collect()) {
            const auto* button = node.object->GetComponent<platform::Button>();
            if (button == nullptr || !button->AcceptsInput() || node.alpha < 0.99F) {
                continue;
            }
            const auto& r = node.rect;
            EXPECT_GE(r.x - visible.x, Margin) << screen << ": " << node.object->Name();
            EXPECT_GE(r.y - visible.y, Margin) << screen << ": " << node.object->Name();
            EXPECT_GE(visible.x + visible.w - (r.x + r.w), Margin) << screen << ": " << node.object->Name();
            EXPECT_GE(visible.y + visible.h - (r.y + r.h), Margin) << screen << ": " << node.object->Name();
        }
    }

    // No shown text runs out of its box: its lines fit the width, and their glyphs (the line height less
    // its leading) fit the height.
    static void ExpectTextsInTheirBoxes(const std::string& screen) {
        constexpr float Slack = 1.0F;
        for (const auto& node : platform::UiTree::Collect()) {
            const auto* text = node.object->GetComponent<platform::Text>();
            if (text == nullptr || node.alpha < 0.99F) {
                continue;
            }
            const auto pieces = text->Layout();
            if (pieces.empty()) {
                continue;
            }
            const float leading = text->Style().fontSize * (platform::LineSpacing - 1.0F) / 2.0F;
            const auto& r = node.rect;
            for (const auto& piece : pieces) {
                EXPECT_GE(piece.box.x, r.x - Slack) << screen << ": " << text->GetText();
                EXPECT_LE(piece.box.x + piece.box.w, r.x + r.w + Slack) << screen << ": " << text->GetText();
            }
            EXPECT_GE(pieces.front().box.y + leading, r.y - Slack) << screen << ": " << text->GetText();
            EXPECT_LE(pieces.back().box.y + pieces.back().box.h - leading, r.y + r.h + Slack)
                << screen << ": " << text->GetText();
        }
    }

    // Screens and the panels over them hide what lies under them: no ghosted content shows through.
    static void ExpectOpaqueSheets(const std::string& screen) {
        for (const auto& node : platform::UiTree::Collect()) {
            const auto* element = node.object->GetComponent<platform::UiElement>();
            const auto* image = node.object->GetComponent<platform::UiImage>();
            if (element == nullptr || image == nullptr || node.alpha < 0.99F ||
                (element->UiCategory() != "Screen" && element->UiCategory() != "Panel")) {
                continue;
            }
            EXPECT_EQ(image->GetColor().a, 1.0F) << screen << ": " << node.object->Name();
        }
    }

    // The two objects as drawn now do not overlap.
    void ExpectApart(const std::string& a, const std::string& b) {
        const auto ra = platform::UiTree::ScreenRect(Object(a));
        const auto rb = platform::UiTree::ScreenRect(Object(b));
        const bool overlap =
            ra.x < rb.x + rb.w && rb.x < ra.x + ra.w && ra.y < rb.y + rb.h && rb.y < ra.y + ra.h;
        EXPECT_FALSE(overlap) << a << " covers " << b;
    }

    // A panel over a screen hides each of its controls wholly or leaves it whole: none peeks out cut.
    void ExpectWhollyCoveredOrClear(const std::string& panel, const std::string& control) {
        const auto p = platform::UiTree::ScreenRect(Object(panel));
        const auto c = platform::UiTree::ScreenRect(Object(control));
        const bool apart = c.x >= p.x + p.w || p.x >= c.x + c.w || c.y >= p.y + p.h || p.y >= c.y + c.h;
        const bool inside = c.x >= p.x && c.y >= p.y && c.x + c.w <= p.x + p.w && c.y + c.h <= p.y + p.h;
        EXPECT_TRUE(apart || inside) << panel << " cuts " << control;
    }

    void ExpectMainMenuControlsWhollyCoveredOrClear(const std::string& panel) {
        for (const char* control :
             {"BackToGame", "Audio", "Account", "PrevCredits", "NextCredits", "Built"}) {
            ExpectWhollyCoveredOrClear(panel, std::string("Game/MainMenu/") + control);
        }
    }

    // A sheet over part of the play lines up with the score panel's column, whatever the window's width.
    void ExpectInTheColumnOfTheScores(const std::string& sheet) {
        const auto r = platform::UiTree::ScreenRect(Object(sheet));
        const auto column = platform::UiTree::ScreenRect(Object("Game/PlayArea/HudPanel"));
        EXPECT_NEAR(r.x, column.x, 0.5F) << sheet;
        EXPECT_NEAR(r.w, column.w, 0.5F) << sheet;
    }

    const Shape& shape;
    const std::size_t skin;
    std::vector<std::string> opened;
};

inline const char* const SkinNames[] = {"FirstSkin", "SecondSkin", "ThirdSkin"};

inline std::string ShapeAndSkinName(const ::testing::TestParamInfo<ShapeAndSkin>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + SkinNames[std::get<1>(info.param)];
}

} // namespace zeroin::testing
