#pragma once

// Not compiled: all that this folder itself includes is in the modes layer's reach.
#include "core/GameData.hpp"
#include "platform/engine/Random.hpp"
