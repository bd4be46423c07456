#include "modes/ClassicGameMode.hpp"

#include "core/ActionQueue.hpp"
#include "core/GameData.hpp"
#include "core/SettingsData.hpp"
#include "core/Singleton.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"
#include "protocol/PlayRecordFormat.hpp"
#include "rules/Replay.hpp"

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace zeroin {

void ClassicGameMode::Load(const platform::AuthoredFields& fields) {
    GameModeScriptable::Load(fields);
    fields.Read("TargetNumberRangeMin", TargetNumberRangeMin);
    fields.Read("TargetNumberRangeMax", TargetNumberRangeMax);
    fields.Read("InputNumbersDivideCount", InputNumbersDivideCount);
    fields.Read("InputNumbersMaxNumber", InputNumbersMaxNumber);
    fields.Read("InputNumbersPercentRangeMin", InputNumbersPercentRangeMin);
    fields.Read("InputNumbersPercentRangeMax", InputNumbersPercentRangeMax);
    // This comes after the reads because it compares the loaded fields with each other.
    RefuseSettingsOutsideTheGenerator(fields);
}

void ClassicGameMode::RefuseSettingsOutsideTheGenerator(const platform::AuthoredFields& fields) const {
    if (InputNumbersDivideCount < 1) {
        fields.Fail("InputNumbersDivideCount",
                    "must be at least 1, is " + std::to_string(InputNumbersDivideCount));
    }
    if (InputNumbersMaxNumber < InputNumbersDivideCount) {
        fields.Fail("InputNumbersMaxNumber", "must be at least InputNumbersDivideCount (" +
                                                 std::to_string(InputNumbersDivideCount) + "), is " +
                                                 std::to_string(InputNumbersMaxNumber));
    }
    // GenerateRandomNumbers throws for a target below 2, so a smaller minimum is refused here
    // rather than in the middle of a play.
    if (TargetNumberRangeMin < 2) {
        fields.Fail("TargetNumberRangeMin", "must be at least 2, is " + std::to_string(TargetNumberRangeMin));
    }
    // The integer Range excludes its upper bound, so equal bounds would leave nothing to draw. The
    // defaults 5 and 20 give targets from 5 to 19.
    if (TargetNumberRangeMax <= TargetNumberRangeMin) {
        fields.Fail("TargetNumberRangeMax", "must be above TargetNumberRangeMin (" +
                                                std::to_string(TargetNumberRangeMin) + "), is " +
                                                std::to_string(TargetNumberRangeMax));
    }
    if (InputNumbersPercentRangeMin > InputNumbersPercentRangeMax) {
        fields.Fail("InputNumbersPercentRangeMax", "must not be below InputNumbersPercentRangeMin");
    }
}

rules::ModeRules ClassicGameMode::Rules() const {
    auto rules = GameModeScriptable::Rules();
    rules.targetMin = TargetNumberRangeMin;
    rules.targetMax = TargetNumberRangeMax;
    rules.divideCount = InputNumbersDivideCount;
    rules.maxNumbers = InputNumbersMaxNumber;
    rules.minPercent = InputNumbersPercentRangeMin;
    rules.maxPercent = InputNumbersPercentRangeMax;
    return rules;
}

void ClassicGameMode::Init() {
    subscriptions.Add(Game->GameState.OnValueSet.SubscribeScoped(
        Handler<GameStateType>::Of<&ClassicGameMode::OnGameStateSet>(this)));
}

void ClassicGameMode::DeInit() {
    subscriptions.Clear();
}

void ClassicGameMode::Start() {
    PreparePlay();
}

std::uint32_t ClassicGameMode::DrawSeed() {
    auto& random = platform::EngineContext::Current().RandomSource();
    return static_cast<std::uint32_t>(random.Range(0, std::numeric_limits<std::int32_t>::max()));
}

bool ClassicGameMode::ChooseSeed(std::uint32_t& seed, std::string& ticket) {
    if (play && !play->Started() && (!record.offline || !reserve)) {
        seed = record.seed;
        ticket = record.ticket;
        return true;
    }
    const auto nowSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::Now().time_since_epoch()).count();
    if (reserve && (reserve->expiresAt == 0 || reserve->expiresAt > nowSeconds)) {
        seed = reserve->seed;
        ticket = reserve->ticket;
        reserve.reset();
        return true;
    }
    reserve.reset();
    if (DealsOnlyFromTickets()) {
        return false;
    }
    seed = play && !play->Started() ? record.seed : DrawSeed();
    ticket.clear();
    return true;
}

void ClassicGameMode::PreparePlay() {
    ApplyBoosters();
    std::uint32_t seed = 0;
    std::string ticket;
    const bool dealt = ChooseSeed(seed, ticket);
    clockSeconds = 0.0;
    Game->IsBeatHiScoreInCurrentGame = false;
    Game->IsRunningOutOfTime = false;
    if (!dealt) {
        play.reset();
        record = {};
        Game->Score = 0;
        Game->LifeCount = 1;
        Game->TimerValue = PlayTimeLength;
        Game->InputNumbers.SetValue(std::make_shared<std::vector<std::int32_t>>());
        AskForTicket();
        return;
    }
    const auto boosters = AppliedBoosterEffects();
    play.emplace(Rules(), seed, boosters);
    record = {};
    record.mode = Name();
    record.seed = seed;
    for (const auto& booster : boosters) {
        record.boosters.push_back(booster.name);
    }
    record.gameVersion = ZEROIN_VERSION;
    record.ticket = ticket;
    record.offline = ticket.empty();
    record.score = play->Score();
    MirrorCounts();
    MirrorDeal();
    // After the deal: a backend that answers at once finds the play dealt, and deals it again at most once.
    AskForTicket();
}

void ClassicGameMode::AskForTicket() {
    auto* backend = Singleton::Get<ABackendScriptable>();
    if (backend == nullptr || reserve || askingForTicket) {
        return;
    }
    askingForTicket = true;
    const std::weak_ptr<int> alive = lifetime;
    backend->StartPlay(
        Name(),
        [this, alive](const ABackendScriptable::PlayTicket& ticket) {
            if (!alive.expired()) {
                OnTicket(ticket);
            }
        },
        [this, alive] {
            if (!alive.expired()) {
                askingForTicket = false;
            }
        });
}

void ClassicGameMode::OnTicket(const ABackendScriptable::PlayTicket& ticket) {
    askingForTicket = false;
    reserve = ticket;
    // A play still waiting in the menu on the device's own seed (or none) is dealt again from the service's.
    const bool waiting = !play || (!play->Started() && record.offline);
    if (waiting && Game->GameMode.Value() == this && Game->GameState.Value() == GameStateType::GameMenu) {
        PreparePlay();
    }
}

std::int64_t ClassicGameMode::ClockMs() const {
    return static_cast<std::int64_t>(std::floor(clockSeconds * 1000.0));
}

void ClassicGameMode::MirrorCounts() {
    Game->Score = play->Score();
    Game->LifeCount = play->Lives();
    Game->TimerValue = static_cast<float>(static_cast<double>(play->RemainingMs(ClockMs())) / 1000.0);
}

void ClassicGameMode::MirrorPlay() {
    MirrorCounts();
    Game->TargetNumber.SetValue(play->Target());
}

void ClassicGameMode::MirrorDeal() {
    Game->TargetNumber.SetValue(play->Target());
    Game->InputNumbers.SetValue(std::make_shared<std::vector<std::int32_t>>(play->Tiles()));
}

void ClassicGameMode::Play(const char* sound) {
    platform::EngineContext::Current().RunningEngine().GetAudio().Play(sound);
}

void ClassicGameMode::OnGameStateSet(GameStateType state) {
    switch (state) {
    case GameStateType::GameMenu:
        PreparePlay();
        break;
    case GameStateType::Game:
        SpendAppliedBoosters();
        Play("PlayButtonClick");
        break;
    case GameStateType::Results:
        Play("GameOver");
        break;
    case GameStateType::SplashScreen: {
        auto queue = std::make_shared<ActionQueue>("ClassicGameMode: SplashScreen", true);
        queue->AddAction(platform::WaitInstruction{platform::WaitSeconds{Settings->SplashScreenShowLength}});
        queue->AddAction([game = Game] { game->GameState.SetValue(GameStateType::GameMenu); });
        queue->Start();
        break;
    }
    default:
        break;
    }
}

bool ClassicGameMode::TapTile(std::size_t place) {
    const auto state = Game->GameState.Value();
    const bool open = state == GameStateType::GameMenu || state == GameStateType::Game;
    if (!open || !play || play->Over() || place >= play->Tiles().size() || play->Used(place)) {
        return false;
    }
    if (state != GameStateType::Game) {
        Game->GameState.SetValue(GameStateType::Game);
    }
    auto atMs = play->Started() ? ClockMs() : 0;
    // A record with taps closer than a person's floor is refused as a forgery, so a tap that soon (two
    // fingers in one frame) moves the play's clock on to the floor and is played there: the record
    // replays as played, at the cost of those few milliseconds of the clock. It also puts a tap right
    // after a set dealt at the end of a frame on a later millisecond than the set before.
    if (play->Started() && atMs < play->LastTapMs() + rules::HumanTapGapMs) {
        atMs = play->LastTapMs() + rules::HumanTapGapMs;
        clockSeconds = (static_cast<double>(atMs) + 0.5) / 1000.0;
    }
    const auto outcome = play->Tap(place, atMs);
    if (outcome == rules::TapOutcome::PlayOver || outcome == rules::TapOutcome::NoSuchPlace ||
        outcome == rules::TapOutcome::PlaceUsed || outcome == rules::TapOutcome::TimeWentBack) {
        return false;
    }
    if (outcome != rules::TapOutcome::TimeUp) {
        record.taps.push_back({static_cast<std::int32_t>(place), atMs});
    }
    OnTapPlayed(outcome);
    return outcome != rules::TapOutcome::TimeUp;
}

void ClassicGameMode::OnTapPlayed(rules::TapOutcome outcome) {
    record.score = play->Score();
    MirrorPlay();
    switch (outcome) {
    case rules::TapOutcome::SetComplete:
        Game->AccumulatedScore += ScoreEachSet;
        RaiseHiScore();
        DealNextSet();
        break;
    case rules::TapOutcome::LifeLost:
        DealNextSet();
        break;
    case rules::TapOutcome::PlayLost:
        EndPlay();
        // Again on top of the Results handler's: a play lost on a life ends on the louder, doubled sound.
        Play("GameOver");
        break;
    case rules::TapOutcome::TimeUp:
        EndPlay();
        break;
    default:
        break;
    }
}

void ClassicGameMode::EndPlay() {
    if (Game->GameState.Value() == GameStateType::Game) {
        Game->GameState.SetValue(GameStateType::Results);
    }
}

void ClassicGameMode::DealNextSet() {
    ActionTemplates::RunActionNextFrame("ClassicGameMode: DealNextSet", [this] {
        if (!play || !play->DealPending()) {
            return;
        }
        play->DealPendingSet();
        MirrorDeal();
    });
    Play("SetSuccess");
}

void ClassicGameMode::RaiseHiScore() {
    if (HiScore < Game->Score) {
        HiScore = Game->Score;
        HiScorePlay = protocol::WritePlayRecordText(record);
        if (!Game->IsBeatHiScoreInCurrentGame) {
            Play("BeatHiScore");
            Game->IsBeatHiScoreInCurrentGame = true;
        }
    }
}

double ClassicGameMode::NextChangeIn() const {
    return IsClockRunning() ? 0.0 : platform::Component::NoChangeDue;
}

bool ClassicGameMode::IsClockRunning() const {
    return Game->GameState.Value() == GameStateType::Game && play && play->Started() && !play->Over();
}

void ClassicGameMode::Update() {
    if (!IsClockRunning()) {
        return;
    }
    clockSeconds += platform::EngineContext::Current().RunningEngine().DeltaTime();
    const bool timeUp = play->AdvanceTo(ClockMs());
    Game->TimerValue = static_cast<float>(static_cast<double>(play->RemainingMs(ClockMs())) / 1000.0);
    if (Game->TimerValue <= TimeBombStartTime && !Game->IsRunningOutOfTime) {
        Game->IsRunningOutOfTime = true;
    }
    if (timeUp) {
        EndPlay();
    }
}

std::string ClassicGameMode::PlayRecordText() const {
    return play ? protocol::WritePlayRecordText(record) : std::string();
}

} // namespace zeroin
