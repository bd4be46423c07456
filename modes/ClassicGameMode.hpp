#pragma once

#include "core/GameStateType.hpp"
#include "core/contracts/ABackendScriptable.hpp"
#include "modes/GameModeScriptable.hpp"
#include "platform/engine/Subscription.hpp"
#include "rules/Play.hpp"
#include "rules/PlayRecord.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace zeroin {

// A play under one timer, run by the rules (rules::Play): sets are scored or overshot, lives are lost, the
// play ends when the lives or the time run out. The mode mirrors the play into the game's records, keeps
// its record and moves the game between the menu, the play and the splash.
class ClassicGameMode : public GameModeScriptable {
public:
    std::int32_t TargetNumberRangeMin = 5;
    std::int32_t TargetNumberRangeMax = 20;
    std::int32_t InputNumbersDivideCount = 4;
    std::int32_t InputNumbersMaxNumber = 8;
    float InputNumbersPercentRangeMin = 1.0F;
    float InputNumbersPercentRangeMax = 25.0F;

    void Init() override;
    void DeInit() override;
    void Start() override;
    void Update() override;
    double NextChangeIn() const override;
    bool TapTile(std::size_t place) override;
    std::string PlayRecordText() const override;
    bool CanPlay() const override { return play.has_value(); }

    void Load(const platform::AuthoredFields& fields) override;
    rules::ModeRules Rules() const override;

    // The play being prepared or played (none before the mode starts).
    const rules::Play* CurrentPlay() const { return play ? &*play : nullptr; }
    // Its record so far: the taps up to now and the score reached.
    const rules::PlayRecord& Record() const { return record; }

protected:
    virtual void OnGameStateSet(GameStateType state);

    // Deals the next play with the boosters bought: a play prepared and not yet started keeps its seed; a
    // new one takes the service's ticket kept in reserve, or else a seed of the device's own (which a mode
    // that deals only from tickets cannot take: it then has no play until a ticket comes).
    void PreparePlay();
    // The daily challenge deals only the service's seed of the day.
    bool DealsOnlyFromTickets() const { return SubmitsEveryPlay(); }
    void RaiseHiScore();
    static void Play(const char* sound);

private:
    bool IsClockRunning() const;
    // The generator's limits, checked once at load so that no deal can overrun its array.
    void RefuseSettingsOutsideTheGenerator(const platform::AuthoredFields& fields) const;
    std::uint32_t DrawSeed();
    // The play's clock in whole milliseconds since its first tap.
    std::int64_t ClockMs() const;
    void OnTapPlayed(rules::TapOutcome outcome);
    // The end-of-frame deal of the next set, then the sound of a finished set.
    void DealNextSet();
    // The score, the lives and the clock; with the target.
    void MirrorCounts();
    void MirrorPlay();
    void MirrorDeal();
    void EndPlay();
    // Asks the service for the ticket of a later play, unless one is kept or asked for already.
    void AskForTicket();
    void OnTicket(const ABackendScriptable::PlayTicket& ticket);
    // The seed and ticket of the play to prepare; false when it has none it may take.
    bool ChooseSeed(std::uint32_t& seed, std::string& ticket);

    std::optional<rules::Play> play;
    rules::PlayRecord record;
    double clockSeconds = 0.0;
    std::optional<ABackendScriptable::PlayTicket> reserve;
    bool askingForTicket = false;
    // Ends with the mode, so that an answer arriving later finds it gone.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    platform::Subscriptions subscriptions;
};

} // namespace zeroin
