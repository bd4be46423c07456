#pragma once

// Not compiled: the layer check runs on this folder as if it were the modes layer.
#include "core/GameData.hpp"

#include <SDL2/SDL.h>
#include <vector>
