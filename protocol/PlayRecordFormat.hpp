#pragma once

#include "rules/PlayRecord.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A play record as JSON, the one format the game writes, the server replays and the simulator prints:
// {"version":1,"mode":"Classic","seed":4021,"boosters":["Extra Time"],"taps":[[3,0],[5,812]],
//  "score":38,"game":"0.1.0","ticket":"…","offline":false}
// Each tap is [place in the row, milliseconds since the first tap]. docs/protocol.md has the limits.
namespace zeroin::protocol {

// The largest record read, in taps and, written out, in bytes: a Survival play of this many taps at the
// tap floor lasts over a quarter of an hour.
inline constexpr std::size_t MaxRecordTaps = 20000;
inline constexpr std::size_t MaxRecordBytes = 24 * MaxRecordTaps;
inline constexpr std::size_t MaxRecordNameLength = 64;

struct PlayRecordRead {
    std::optional<rules::PlayRecord> record;
    // Why the text is no record, naming the member.
    std::string error;
};

PlayRecordRead ReadPlayRecordText(std::string_view text);
std::string WritePlayRecordText(const rules::PlayRecord& record);

} // namespace zeroin::protocol
