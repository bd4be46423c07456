#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zeroin::platform {

// The locales the device itself lists as the player's preference, most wanted first (phones, and the
// desktops that keep the choice outside the environment); empty where it lists none.
using PreferredLocales = std::function<std::vector<std::string>()>;

// The front end installs its platform's list; until then, and when it answers nothing, there is none.
void SetPreferredLocales(PreferredLocales source);
std::vector<std::string> PlatformPreferredLocales();

// An environment variable's value, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The locales to try, most wanted first. The environment decides when it names a locale (LC_ALL, else
// LC_MESSAGES, else LANG): LANGUAGE's colon-separated list first, then that locale. As in GNU gettext,
// LANGUAGE counts only beside a real locale, so "C" and "POSIX" mean English whatever it says. An
// environment that names no locale leaves the choice to the platform's list.
std::vector<std::string> LocalesOf(const EnvironmentLookup& environment, const PreferredLocales& platform);

// The system's language preference: LocalesOf the process's environment and the platform's list on the
// desktop, the browser's languages in a page.
std::vector<std::string> SystemLocales();

} // namespace zeroin::platform
