#pragma once

// Not compiled: the layer check runs on this folder as if it were platform/engine, with its declared reach.
#include "platform/data/Json.hpp"
#include "platform/network/HttpWorker.hpp"
#include "platform/os/Log.hpp"

#include <experimental/coroutine>
#include <vector>
