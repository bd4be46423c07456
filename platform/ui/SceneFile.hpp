#pragma once

#include "platform/data/Json.hpp"
#include "platform/data/TrackedMembers.hpp"
#include "platform/engine/Asset.hpp"
#include "platform/engine/SceneObject.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeroin::platform {

class Engine;

// Builds screens from authored layout files: a tree of objects with their rectangles (reference units,
// relative to the parent; a missing rectangle fills the parent), their screen-framework parts, and the
// game's components with fields that name other objects by path ("Screen/Panel/Button").
// A component is wired once every object of the file exists, and enabled only after all are wired.
class SceneFile {
public:
    // What a component factory sees: its fields and the objects of the scene by path.
    class Refs {
    public:
        Refs(const Json& fields, std::string origin)
            : fields(fields), members(fields), origin(std::move(origin)) {}

        // The raw fields; whoever reads them this way is trusted with all of them (none is refused as
        // unread).
        const Json& Fields() const { return members.All(); }
        // One field, marked as read; null when absent. At requires it.
        const Json* Find(const char* member) const { return members.Find(member); }
        const Json& At(const char* member) const {
            const auto* found = Find(member);
            if (found == nullptr) {
                Fail(std::string("field \"") + member + "\" is missing");
            }
            return *found;
        }
        // The fields no code asked for, which the scene refuses (a misspelt name would be ignored).
        std::vector<std::string> Unread() const { return members.Unread(); }
        SceneObject& Object(std::string_view path) const;

        template <typename T> T& Get(std::string_view path) const {
            auto* found = Object(path).GetComponent<T>();
            if (found == nullptr) {
                Fail("\"" + std::string(path) + "\" lacks the component this field needs");
            }
            return *found;
        }

        // The component on the object named by a string field.
        template <typename T> T* Field(const char* member) const { return &Get<T>(PathOf(member)); }

        // A JSON field of any readable type; a missing member keeps the value.
        template <typename T> void Read(const char* member, T& value) const {
            if (const auto* found = Find(member)) {
                FillFromJson(value, *found);
            }
        }

        // The object path in a member of a nested record, or of the fields themselves.
        std::string PathOf(const Json& object, const char* member) const;
        std::string PathOf(const char* member) const {
            Find(member);
            return PathOf(fields, member);
        }
        [[noreturn]] void Fail(const std::string& why) const { throw AssetError(origin + ": " + why); }

    private:
        const Json& fields;
        TrackedMembers members;
        std::string origin;
    };

    using Factory = std::function<void(SceneObject& owner, const Refs& refs)>;

    static void RegisterComponent(const std::string& type, Factory factory);

    // Loads a layout file; returns its root objects.
    static std::vector<SceneObject*> Load(Engine& engine, const std::filesystem::path& file);
    // Builds the nodes of a JSON array (or one node) under a parent, or as roots when there is none.
    static std::vector<SceneObject*> Build(Engine& engine, const Json& nodes, SceneObject* parent,
                                           const std::string& origin);
};

} // namespace zeroin::platform
