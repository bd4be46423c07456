#pragma once

#include <string>
#include <vector>

namespace zeroin::sdl {

// The locales SDL reads from the system's settings ("de_AT", "es"), most wanted first; empty where SDL
// knows of none.
std::vector<std::string> SdlPreferredLocales();

// Makes SdlPreferredLocales the platform's list the game's language falls back on.
void InstallSdlPreferredLocales();

} // namespace zeroin::sdl
