#pragma once

// Not compiled: the layer check runs on this folder as if it were the modes layer.
#include "core/GameData.hpp"
#include "platform/engine/Random.hpp"
#include "ui/DefaultUi.hpp"

#include <vector>
