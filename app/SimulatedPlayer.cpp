#include "app/SimulatedPlayer.hpp"

#include "core/contracts/AGameModeScriptable.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"

namespace zeroin {

void SimulatedPlayer::OnEnable() {
    CustomMonoBehaviour::OnEnable();
    subscriptions.Add(Game->InputNumbers.OnValueSet.SubscribeScoped(
        Handler<NumberArray>::Of<&SimulatedPlayer::OnInputNumbersSet>(this)));
    subscriptions.Add(Game->TargetNumber.OnValueSet.SubscribeScoped(
        Handler<std::int32_t>::Of<&SimulatedPlayer::OnTargetNumberSet>(this)));
    subscriptions.Add(Game->GameState.OnValueSet.SubscribeScoped(
        Handler<GameStateType>::Of<&SimulatedPlayer::OnGameStateSet>(this)));
}

void SimulatedPlayer::OnDisable() {
    subscriptions.Clear();
}

void SimulatedPlayer::OnInputNumbersSet(const NumberArray& numbers) {
    // By place, as the play area lays them out.
    tiles.clear();
    for (const auto n : *numbers) {
        tiles.push_back({n, false});
    }
}

void SimulatedPlayer::OnTargetNumberSet(std::int32_t target) {
    // The state test keeps a target set to 0 outside play from counting as a solved set.
    if (target == 0 && Game->GameState.Value() == GameStateType::Game) {
        ++setsCompleted;
    }
}

void SimulatedPlayer::OnGameStateSet(GameStateType state) {
    // The flag gives one report per play, and none for a results state that no tap led up to.
    if (state == GameStateType::Results && awaitingResults) {
        awaitingResults = false;
        reports.push_back(
            {Game->GameMode.Value()->Name(), setsCompleted, Game->Score, Game->LifeCount, Game->TimerValue});
    }
}

void SimulatedPlayer::Tap(Tile& tile) {
    if (Game->GameState.Value() != GameStateType::Game) {
        setsCompleted = 0;
        playSeconds = 0.0F;
        awaitingResults = true;
    }
    tile.tapped = true;
    const auto place = static_cast<std::size_t>(&tile - tiles.data());
    if (!Game->GameMode.Value()->TapTile(place)) {
        return;
    }
    platform::EngineContext::Current().RunningEngine().GetAudio().Play("PlayRectangleClick");
}

SimulatedPlayer::Tile* SimulatedPlayer::ChooseTile() {
    std::vector<Tile*> open;
    for (auto& tile : tiles) {
        if (!tile.tapped) {
            open.push_back(&tile);
        }
    }
    if (open.empty()) {
        return nullptr;
    }
    auto& random = platform::EngineContext::Current().RandomSource();
    if (random.Range(0.0F, 1.0F) < style.decoyChance) {
        return open[static_cast<std::size_t>(random.Range(0, static_cast<int>(open.size())))];
    }
    // The untapped tiles are few: try every subset for one that makes up the rest of the target.
    const auto target = Game->TargetNumber.Value();
    // Each bit of the mask stands for one open tile, so fewer than 32 may be open. With 3, 5 and 4
    // open and a target of 7, mask 5 (binary 101) gives 3 + 4, so 3 is tapped; the target is then
    // 4, which the next search finds alone.
    const std::uint32_t subsets = 1U << open.size();
    for (std::uint32_t mask = 1; mask < subsets; ++mask) {
        std::int32_t sum = 0;
        Tile* first = nullptr;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if ((mask & (1U << i)) != 0) {
                sum += open[i]->number;
                first = first == nullptr ? open[i] : first;
            }
        }
        if (sum == target && first != nullptr && first->number != 0) {
            return first;
        }
    }
    // No subset fits, for instance after a decoy: the first open tile keeps the play moving.
    return open.front();
}

void SimulatedPlayer::Update() {
    const auto state = Game->GameState.Value();
    if (state == GameStateType::Game) {
        playSeconds += platform::EngineContext::Current().RunningEngine().DeltaTime();
        if (playSeconds > style.maxPlaySeconds) {
            Game->GameState.SetValue(GameStateType::Results);
            return;
        }
    } else if (state != GameStateType::GameMenu) {
        return;
    }
    thinkLeft -= platform::EngineContext::Current().RunningEngine().DeltaTime();
    if (thinkLeft > 0.0F) {
        return;
    }
    thinkLeft =
        platform::EngineContext::Current().RandomSource().Range(style.minThinkSeconds, style.maxThinkSeconds);
    if (Tile* tile = ChooseTile()) {
        Tap(*tile);
    }
}

} // namespace zeroin
