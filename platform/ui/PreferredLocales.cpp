#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/SystemLocale.hpp"

#include <string_view>
#include <utility>

namespace zeroin::platform {

namespace {

struct InstalledLocales {
    PreferredLocales source;
};

std::string Named(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    return value != nullptr ? value : "";
}

std::vector<std::string> SplitAtColons(std::string_view list) {
    std::vector<std::string> items;
    while (!list.empty()) {
        const auto colon = list.find(':');
        if (const auto item = list.substr(0, colon); !item.empty()) {
            items.emplace_back(item);
        }
        list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    }
    return items;
}

} // namespace

void SetPreferredLocales(PreferredLocales source) {
    EngineContext::Current().Slot<InstalledLocales>().source = std::move(source);
}

std::vector<std::string> PlatformPreferredLocales() {
    const auto& source = EngineContext::Current().Slot<InstalledLocales>().source;
    return source ? source() : std::vector<std::string>{};
}

std::vector<std::string> LocalesOf(const EnvironmentLookup& environment, const PreferredLocales& platform) {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (locale = Named(environment, name); !locale.empty()) {
            break;
        }
    }
    if (locale.empty()) {
        return platform ? platform() : std::vector<std::string>{};
    }
    if (LanguageOfLocale(locale).empty()) {
        return {locale};
    }
    auto locales = SplitAtColons(Named(environment, "LANGUAGE"));
    locales.push_back(locale);
    return locales;
}

} // namespace zeroin::platform
