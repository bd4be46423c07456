#pragma once

#include <cstdint>

namespace zeroin {

// Where LoadData and SaveData keep a record.
enum class BackendDataType : std::int32_t {
    // The cloud when the player is signed in, otherwise the device.
    Automatic = 0,
    Local = 1,
    Cloud = 2,
    // When saving: the device and, if the player is signed in, the cloud.
    LocalAndCloud = 3,
};

} // namespace zeroin
