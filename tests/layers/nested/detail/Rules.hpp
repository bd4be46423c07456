#pragma once

// Not compiled: the layer check runs on the folder above as if it were the modes layer, and finds this
// header a folder further down.
#include "core/GameData.hpp"
#include "ui/DefaultUi.hpp"
