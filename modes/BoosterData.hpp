#pragma once

#include "platform/engine/Asset.hpp"

#include <cstdint>
#include <string>

namespace zeroin {

// One booster of the shop. Its display name is the asset's name.
class BoosterData : public platform::Asset {
public:
    bool InstantApply = false;
    bool GainedByWatchingAd = false;
    std::int32_t Price = 0;
    float Timer = 0.0F;
    std::int32_t Score = 0;
    std::int32_t LifeCount = 0;
    std::int32_t Accumulated = 0;
    // One short line for the shop: what the booster does.
    std::string Description;

    void Load(const platform::AuthoredFields& fields) override;
};

} // namespace zeroin
