#pragma once

#include "platform/engine/Asset.hpp"
#include "platform/engine/AssetDatabase.hpp"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace zeroin {

// The authored table of which asset serves each service type.
class SingletonConfig : public platform::Asset {
public:
    std::map<std::type_index, platform::Asset*> Singletons;

    // Authored as {"Singletons": {"<key type>": "<asset name>" or null}}.
    void Load(const platform::AuthoredFields& fields) override;

    // Key types are named in authored data; each must be made known once.
    template <typename T> static void RegisterKeyType(const std::string& name) {
        KeyTypes().insert_or_assign(name, std::type_index(typeid(T)));
    }

private:
    static std::map<std::string, std::type_index>& KeyTypes();
};

// The process-wide service registry, filled from the configuration at the first lookup.
class Singleton {
public:
    template <typename T> static T* Get() {
        auto& registry = Registry();
        if (registry.empty()) {
            return Init<T>();
        }
        return Lookup<T>(registry);
    }

private:
    template <typename T> static T* Init() {
        Fill();
        return Lookup<T>(Registry());
    }

    template <typename T> static T* Lookup(const std::map<std::type_index, platform::Asset*>& registry) {
        const auto found = registry.find(std::type_index(typeid(T)));
        if (found == registry.end()) {
            throw std::out_of_range(std::string("no service is registered for the type ") + typeid(T).name());
        }
        if (found->second == nullptr) {
            return nullptr;
        }
        auto* typed = dynamic_cast<T*>(found->second);
        if (typed == nullptr) {
            throw std::bad_cast();
        }
        return typed;
    }

    static void Fill();
    // The registry of the current asset database; a new database starts with an empty one.
    static std::map<std::type_index, platform::Asset*>& Registry();
};

} // namespace zeroin
