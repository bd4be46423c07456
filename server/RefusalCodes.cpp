#include "server/RefusalCodes.hpp"

#include "protocol/ErrorCodes.hpp"

#include <stdexcept>

namespace zeroin::server {

std::string_view CodeOf(rules::ReplayFault fault) {
    using rules::ReplayFault;
    namespace error = protocol::error;
    switch (fault) {
    case ReplayFault::None:
        break;
    case ReplayFault::UnsupportedVersion:
        return error::PlayVersion;
    case ReplayFault::UnknownMode:
        return error::PlayUnknownMode;
    case ReplayFault::UnknownBooster:
        return error::PlayUnknownBooster;
    case ReplayFault::TooManyBoosters:
        return error::PlayTooManyBoosters;
    case ReplayFault::TooManyTaps:
        return error::PlayTooManyTaps;
    case ReplayFault::NoSuchPlace:
        return error::PlayNoSuchTile;
    case ReplayFault::PlaceUsed:
        return error::PlayTileUsed;
    case ReplayFault::TimeWentBack:
        return error::PlayTimeWentBack;
    case ReplayFault::TooFast:
        return error::PlayTooFast;
    case ReplayFault::OutlastsClock:
        return error::PlayOutlastsClock;
    case ReplayFault::AfterTheEnd:
        return error::PlayAfterTheEnd;
    case ReplayFault::ScoreMismatch:
        return error::PlayScoreMismatch;
    }
    throw std::logic_error("a verified play has no refusal code");
}

} // namespace zeroin::server
