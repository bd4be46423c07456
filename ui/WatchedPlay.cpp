#include "ui/WatchedPlay.hpp"

#include "protocol/PlayRecordFormat.hpp"
#include "rules/RankedModes.hpp"
#include "rules/Replay.hpp"

#include <algorithm>
#include <utility>

namespace zeroin {

namespace {

std::vector<rules::BoosterEffect> EffectsOf(const rules::PlayRecord& record) {
    std::vector<rules::BoosterEffect> effects;
    for (const auto& name : record.boosters) {
        effects.push_back(*rules::FindBooster(name));
    }
    return effects;
}

} // namespace

WatchedPlay::Opened WatchedPlay::Open(std::string_view recordText) {
    auto read = protocol::ReadPlayRecordText(recordText);
    if (!read.record) {
        return {nullptr, read.error};
    }
    // Only a record that replays to its score is shown: a forged one would show a play nobody made.
    const auto replay = rules::Replay(*read.record, rules::ReplayLimits{});
    if (!replay.Verified()) {
        return {nullptr, replay.message};
    }
    return {std::make_unique<WatchedPlay>(std::move(*read.record)), {}};
}

// The record has been replayed: its mode and boosters are known.
WatchedPlay::WatchedPlay(rules::PlayRecord played)
    : record(std::move(played)), play(*rules::FindRankedMode(record.mode), record.seed, EffectsOf(record)) {}

void WatchedPlay::Advance(std::int64_t frameMs) {
    if (finished) {
        return;
    }
    nowMs += frameMs * speed;
    while (next < record.taps.size() && record.taps[next].ms <= nowMs) {
        const auto& tap = record.taps[next++];
        play.Tap(static_cast<std::size_t>(tap.place), tap.ms);
    }
    if (next == record.taps.size()) {
        const auto lastMs = record.taps.empty() ? 0 : record.taps.back().ms;
        play.AdvanceTo(std::min(nowMs, lastMs + HoldMs));
        finished = play.Over() || nowMs >= lastMs + HoldMs;
    }
    play.DealPendingSet();
}

std::int64_t WatchedPlay::RemainingMs() const {
    return std::max<std::int64_t>(0, play.RemainingMs(std::max<std::int64_t>(nowMs, 0)));
}

} // namespace zeroin
