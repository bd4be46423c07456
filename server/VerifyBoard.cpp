#include "server/VerifyBoard.hpp"

#include "protocol/ErrorCodes.hpp"
#include "protocol/PlayRecordFormat.hpp"
#include "rules/Replay.hpp"
#include "server/Config.hpp"
#include "server/RefusalCodes.hpp"

#include <iostream>
#include <nlohmann/json.hpp>

namespace zeroin::server {

namespace {

struct Failure {
    KeptPlay kept;
    std::string fault;
    std::string message;
};

// The mode the default configuration's board ranks, or empty for a board it does not have.
std::string ModeOfBoard(const std::string& board) {
    for (const auto& setup : ServerConfig{}.leaderboards) {
        if (setup.shortCode == board) {
            return setup.mode;
        }
    }
    return {};
}

std::optional<Failure> Check(const KeptPlay& kept, const rules::ReplayLimits& limits) {
    const auto read = protocol::ReadPlayRecordText(kept.play);
    if (!read.record) {
        return Failure{kept, std::string(protocol::error::PlayMalformed), read.error};
    }
    const auto mode = ModeOfBoard(kept.where.board);
    if (!mode.empty() && read.record->mode != mode) {
        return Failure{kept, std::string(protocol::error::PlayWrongBoard),
                       "a " + read.record->mode + " play on a " + mode + " board"};
    }
    const auto result = rules::Replay(*read.record, limits);
    if (!result.Verified()) {
        return Failure{kept, std::string(CodeOf(result.fault)), result.message};
    }
    if (result.score != kept.score) {
        return Failure{kept, "STORED_SCORE_MISMATCH",
                       "the row holds " + std::to_string(kept.score) + ", the play reaches " +
                           std::to_string(result.score)};
    }
    return std::nullopt;
}

} // namespace

int VerifyBoard(Storage& storage, const rules::ReplayLimits& limits, bool remove) {
    std::vector<Failure> failures;
    std::size_t checked = 0;
    storage.ForEachKeptPlay([&](const KeptPlay& kept) {
        ++checked;
        if (auto failure = Check(kept, limits)) {
            failures.push_back(std::move(*failure));
        }
    });
    // Removed after the walk, whose pages go by (board, player) and must not see rows move under them.
    for (const auto& failure : failures) {
        const bool removed = remove && storage.RemoveScore(failure.kept.where, failure.kept.playerId);
        std::cout << nlohmann::json{{"board", failure.kept.where.board},
                                    {"period", PeriodName(failure.kept.where.period)},
                                    {"periodStart", DateOf(failure.kept.where.start)},
                                    {"playerId", std::to_string(failure.kept.playerId)},
                                    {"score", failure.kept.score},
                                    {"fault", failure.fault},
                                    {"message", failure.message},
                                    {"removed", removed}}
                  << "\n";
    }
    std::cerr << "zeroin-server: " << checked << " kept plays checked, " << failures.size()
              << " no longer replay" << (remove && !failures.empty() ? " (removed)" : "") << "\n";
    return failures.empty() || remove ? 0 : VerifyBoardFoundFaults;
}

} // namespace zeroin::server
