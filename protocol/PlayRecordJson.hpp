#pragma once

#include "protocol/PlayRecordFormat.hpp"

#include <nlohmann/json.hpp>

// The same record on a parsed document, for the server, which has the request's body parsed already. The
// game uses the text form (protocol/PlayRecordFormat.hpp) and never includes this header.
namespace zeroin::protocol {

PlayRecordRead ReadPlayRecord(const nlohmann::json& value);
nlohmann::json PlayRecordToJson(const rules::PlayRecord& record);

} // namespace zeroin::protocol
