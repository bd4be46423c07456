#pragma once

// Not compiled: the layer check runs on this folder as core and as modes, which do not declare the network
// part (nor, in the case of modes, the os part that core below it declares), and as backend, which
// declares both.
#include "core/MonitoredVariable.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/network/ServiceClient.hpp"
#include "platform/os/Log.hpp"

#include <string>
