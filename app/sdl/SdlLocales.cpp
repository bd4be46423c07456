#include "app/sdl/SdlLocales.hpp"

#include "platform/ui/SystemLocale.hpp"

#include <SDL.h>

namespace zeroin::sdl {

std::vector<std::string> SdlPreferredLocales() {
    std::vector<std::string> locales;
    SDL_Locale* listed = SDL_GetPreferredLocales();
    if (listed == nullptr) {
        return locales;
    }
    for (const SDL_Locale* locale = listed; locale->language != nullptr; ++locale) {
        std::string name = locale->language;
        if (locale->country != nullptr) {
            name += std::string("_") + locale->country;
        }
        locales.push_back(std::move(name));
    }
    SDL_free(listed);
    return locales;
}

void InstallSdlPreferredLocales() {
    platform::SetPreferredLocales(&SdlPreferredLocales);
}

} // namespace zeroin::sdl
