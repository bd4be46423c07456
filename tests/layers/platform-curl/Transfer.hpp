#pragma once

// Not compiled: the layer check runs on this folder as platform/engine and as platform/network.
#include "platform/engine/MainThreadQueue.hpp"

#include <curl/curl.h>
#include <string>
