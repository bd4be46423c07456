#pragma once

#include "core/contracts/AGameSkinScriptable.hpp"

namespace zeroin {

// The base of the skins: reads the artwork every skin has.
class GameSkinScriptable : public AGameSkinScriptable {
public:
    void Load(const platform::AuthoredFields& fields) override;
};

} // namespace zeroin
