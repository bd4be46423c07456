#pragma once

#include "platform/data/Json.hpp"
#include "platform/data/TrackedMembers.hpp"
#include "platform/engine/Asset.hpp"
#include "platform/engine/SceneObject.hpp"

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeroin::platform {

class Engine;

// Builds screens from authored layout files: a tree of objects with their rectangles (reference units,
// relative to the parent; a missing rectangle fills the parent), their screen-framework parts, and the
// game's components with fields that name other objects by path ("Screen/Panel/Button").
// A component is wired once every object of the file exists, and enabled only after all are wired.
class SceneFile {
public:
    // One authored object of a layout (an object's layout keys, a component's fields, a nested record)
    // read member by member: whatever no code asks for is refused, so that a misspelt key stops the load
    // instead of leaving a default standing. Its messages begin with the file, the object and where in it.
    class Refs {
    public:
        Refs(SceneObject& owner, const Json& fields, std::string origin)
            : owner(owner), fields(fields), members(fields), origin(std::move(origin)) {}

        // The object being built.
        SceneObject& Owner() const { return owner; }
        // The authored value itself, whatever its shape.
        const Json& Authored() const { return fields; }
        // The raw fields; whoever reads them this way is trusted with all of them (none is refused as
        // unread).
        const Json& Fields() const { return members.All(); }
        // One field, marked as read; null when absent.
        const Json* Find(const char* member) const { return members.Find(member); }
        // A member's value read on its own, its messages naming it.
        Refs Member(const char* member, const Json& value) const {
            return {owner, value, origin + ": " + member};
        }
        // Refuses the first member no code asked for, calling it a field or a key.
        void RefuseUnread(const char* what) const;
        SceneObject& Object(std::string_view path) const;

        template <typename T> T& Get(std::string_view path) const {
            auto* found = Object(path).GetComponent<T>();
            if (found == nullptr) {
                Fail("\"" + std::string(path) + "\" lacks the component this field needs");
            }
            return *found;
        }

        // A JSON field of any readable type; a missing member keeps the value.
        template <typename T> void Read(const char* member, T& value) const {
            if (const auto* found = Find(member)) {
                try {
                    FillFromJson(value, *found);
                } catch (const JsonError& failure) {
                    Fail(std::string(member) + ": " + failure.what());
                }
            }
        }
        template <typename T> T Value(const char* member, T fallback) const {
            Read(member, fallback);
            return fallback;
        }

        // This value, one of a closed set of names.
        template <typename E, std::size_t N>
        E Pick(const std::array<std::pair<std::string_view, E>, N>& names) const {
            for (const auto& [name, value] : names) {
                if (fields.is_string() && fields.template get_ref<const std::string&>() == name) {
                    return value;
                }
            }
            std::string known;
            for (const auto& [name, value] : names) {
                known.append(known.empty() ? "" : ", ").append(name);
            }
            Fail(fields.dump() + " is not one of " + known);
        }
        // A member from a closed set of names; a missing member gives the fallback.
        template <typename E, std::size_t N>
        E Choice(const char* member, const std::array<std::pair<std::string_view, E>, N>& names,
                 E fallback) const {
            const auto* found = Find(member);
            return found == nullptr ? fallback : Member(member, *found).Pick(names);
        }

        [[noreturn]] void Fail(const std::string& why) const { throw AssetError(origin + ": " + why); }

    private:
        SceneObject& owner;
        const Json& fields;
        TrackedMembers members;
        std::string origin;
    };

    using Factory = std::function<void(SceneObject& owner, const Refs& refs)>;

    static void RegisterComponent(const std::string& type, Factory factory);

    // The object at a path ("Screen/Panel/Button") in the running engine; null when there is none.
    static SceneObject* Find(std::string_view path);

    // Loads a layout file; returns its root objects.
    static std::vector<SceneObject*> Load(Engine& engine, const std::filesystem::path& file);
    // Builds the nodes of a JSON array (or one node) under a parent, or as roots when there is none.
    static std::vector<SceneObject*> Build(Engine& engine, const Json& nodes, SceneObject* parent,
                                           const std::string& origin);
};

} // namespace zeroin::platform
