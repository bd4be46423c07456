#pragma once

#include "platform/data/Json.hpp"
#include "platform/engine/Asset.hpp"

#include <vector>

namespace zeroin {

// A set of template objects, each written as a layout node.
class ObjectSetData : public platform::Asset {
public:
    std::vector<platform::Json> Objects;

    void Load(const platform::AuthoredFields& fields) override;
};

} // namespace zeroin
