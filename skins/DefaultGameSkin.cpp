#include "skins/DefaultGameSkin.hpp"

#include "core/SettingsData.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"
#include "platform/ui/UiImage.hpp"

#include <algorithm>

namespace zeroin {

namespace {
constexpr platform::Color Opaque{1.0F, 1.0F, 1.0F, 1.0F};
constexpr platform::Color Transparent{1.0F, 1.0F, 1.0F, 0.0F};

platform::Color Toward(const platform::Color& from, const platform::Color& to, float f) {
    return {from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f, from.b + (to.b - from.b) * f,
            from.a + (to.a - from.a) * f};
}
} // namespace

void DefaultGameSkin::Load(const platform::AuthoredFields& fields) {
    GameSkinScriptable::Load(fields);
    fields.Read("backgroundSwapSpeed", backgroundSwapSpeed);
    fields.Read("backgroundSwapInterval", backgroundSwapInterval);
}

void DefaultGameSkin::DeInit() {
    if (swapBackgroundAction) {
        swapBackgroundAction->Stop();
    }
}

void DefaultGameSkin::DoBackgroundsBehaviour(platform::UiImage* first, platform::UiImage* second) {
    background1 = first;
    background2 = second;
    background1->SetColor(Opaque);
    background2->SetColor(Transparent);
    currentBackground = background1;
    // An earlier queue is left running: stopping is DeInit's, which the skin controller calls on a switch.
    // FIXME: when the background applier runs before the skin controller on a re-set of the same skin, the
    // queue replaced here goes on cycling next to the new one.
    swapBackgroundAction = std::make_shared<ActionQueue>("ClassicGameSkin: SwapBackground", true);
    swapBackgroundAction->AddAction(SwapBackground());
    swapBackgroundAction->Start();
}

platform::Routine DefaultGameSkin::SwapBackground() {
    while (true) {
        platform::UiImage* outgoing = currentBackground;
        co_await platform::WaitNextFrame{};
        currentBackground = currentBackground == background1 ? background2 : background1;
        // Without background sprites the images keep what they show and only the fade runs.
        if (const auto& sprites = Settings->BackgroundSprites; !sprites.empty()) {
            const int index =
                platform::EngineContext::Current().RandomSource().Range(0, static_cast<int>(sprites.size()));
            currentBackground->SetSprite(sprites[static_cast<std::size_t>(index)]);
        }
        co_await platform::WaitNextFrame{};
        do {
            // With reduced motion the new background replaces the old in one step, a cut.
            const float f =
                Settings->IsReducedMotion.Value()
                    ? 1.0F
                    : std::clamp(backgroundSwapSpeed *
                                     platform::EngineContext::Current().RunningEngine().DeltaTime(),
                                 0.0F, 1.0F);
            outgoing->SetColor(Toward(outgoing->GetColor(), Transparent, f));
            currentBackground->SetColor(Toward(currentBackground->GetColor(), Opaque, f));
            co_await platform::WaitNextFrame{};
        } while (!(outgoing->GetColor().a <= 0.01F && currentBackground->GetColor().a >= 0.99F));
        co_await platform::WaitNextFrame{};
        co_await platform::WaitSeconds{backgroundSwapInterval};
    }
}

} // namespace zeroin
