#pragma once

#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/SceneFile.hpp"
#include "platform/ui/UiTypes.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zeroin::platform {

// One authored field of T: its name, whether the layout must give it, and how its value is read (the
// kind: an object by path, a list of them, a plain value, a named choice, a nested record...). A field
// that is not required keeps what T holds when it is missing.
template <typename T> struct SceneField {
    const char* name;
    bool required;
    std::function<void(T& target, const SceneFile::Refs& value)> read;
};

// The authored fields of a scene component, or of the parts it is constructed from, declared beside its
// class. Reading refuses a missing required field, a wrong value and a member no field names, each with
// the file, the object and the field.
template <typename T> class SceneFields {
public:
    using Target = T;
    // Checks or completes what needs several fields at once, once all are read.
    using Finish = std::function<void(T& target, const SceneFile::Refs& fields)>;

    SceneFields(std::initializer_list<SceneField<T>> fields, Finish finish = {})
        : fields(fields), finish(std::move(finish)) {}

    void Fill(T& target, const SceneFile::Refs& refs) const {
        // A misspelt name is refused as itself before the field it was meant for is missed.
        for (const auto& field : fields) {
            refs.Find(field.name);
        }
        refs.RefuseUnread("field");
        for (const auto& field : fields) {
            if (const auto* value = refs.Find(field.name)) {
                field.read(target, refs.Member(field.name, *value));
            } else if (field.required) {
                refs.Fail(std::string("field \"") + field.name + "\" is missing");
            }
        }
        if (finish) {
            finish(target, refs);
        }
    }

private:
    std::vector<SceneField<T>> fields;
    Finish finish;
};

namespace scene_fields {

template <typename M> inline constexpr bool IsList = false;
template <typename M> inline constexpr bool IsList<std::vector<M>> = true;

// The object a path names: a component on it, the object itself, or a loaded asset of that name.
template <typename C> C* Resolve(const SceneFile::Refs& value) {
    if (!value.Authored().is_string()) {
        value.Fail("needs the path of an object, not " + value.Authored().dump());
    }
    const auto& path = value.Authored().template get_ref<const std::string&>();
    if constexpr (std::is_same_v<C, SceneObject>) {
        return &value.Object(path);
    } else if constexpr (std::is_base_of_v<Asset, C>) {
        auto* asset = EngineContext::Current().LoadedAssets().Find<C>(path);
        if (asset == nullptr) {
            value.Fail("no asset named \"" + path + "\"");
        }
        return asset;
    } else {
        return &value.Get<C>(path);
    }
}

// Each element of a list, read on its own so that its messages say which one.
template <typename Item, typename Read>
std::vector<Item> EachOf(const SceneFile::Refs& value, const char* shape, Read&& read) {
    if (!value.Authored().is_array()) {
        value.Fail(std::string("needs a list of ") + shape + ", not " + value.Authored().dump());
    }
    std::vector<Item> items;
    for (std::size_t i = 0; i < value.Authored().size(); ++i) {
        const auto label = "[" + std::to_string(i) + "]";
        items.push_back(read(value.Member(label.c_str(), value.Authored()[i])));
    }
    return items;
}

template <typename V> void ReadPlain(const SceneFile::Refs& value, V& out) {
    try {
        FillFromJson(out, value.Authored());
    } catch (const JsonError& failure) {
        value.Fail(failure.what());
    }
}

template <typename R> R ReadRecord(const SceneFields<R>& table, const SceneFile::Refs& value) {
    if (!value.Authored().is_object()) {
        value.Fail("needs a record, not " + value.Authored().dump());
    }
    R record{};
    table.Fill(record, value);
    return record;
}

} // namespace scene_fields

// A required field naming an object by path: a component of it, the object itself or an asset.
template <typename T, typename C> SceneField<T> Ref(const char* name, C* T::*member) {
    return {name, true, [member](T& target, const SceneFile::Refs& value) {
                target.*member = scene_fields::Resolve<C>(value);
            }};
}

// A required list of paths, each to an object carrying C.
template <typename T, typename C> SceneField<T> RefList(const char* name, std::vector<C*> T::*member) {
    return {name, true, [member](T& target, const SceneFile::Refs& value) {
                target.*member =
                    scene_fields::EachOf<C*>(value, "object paths", [](const SceneFile::Refs& item) {
                        return scene_fields::Resolve<C>(item);
                    });
            }};
}

// A required field naming an object (or, for a list member, objects) by path, from which make(refs, path)
// builds the member: for parts found below the named object.
template <typename T, typename M, typename Make>
SceneField<T> Made(const char* name, M T::*member, Make make) {
    return {name, true, [member, make](T& target, const SceneFile::Refs& value) {
                const auto made = [&make](const SceneFile::Refs& path) {
                    if (!path.Authored().is_string()) {
                        path.Fail("needs the path of an object, not " + path.Authored().dump());
                    }
                    return make(path, path.Authored().template get<std::string>());
                };
                if constexpr (scene_fields::IsList<M>) {
                    target.*member =
                        scene_fields::EachOf<typename M::value_type>(value, "object paths", made);
                } else {
                    target.*member = made(value);
                }
            }};
}

// A plain JSON value (number, flag, text, list of them) or a point [x, y, z]; missing keeps the default.
template <typename T, typename V> SceneField<T> Value(const char* name, V T::*member) {
    return {name, false, [member](T& target, const SceneFile::Refs& value) {
                if constexpr (std::is_same_v<V, Vec3>) {
                    std::vector<float> point;
                    scene_fields::ReadPlain(value, point);
                    if (point.size() != 3) {
                        value.Fail("is a point [x, y, z]");
                    }
                    target.*member = {point[0], point[1], point[2]};
                } else {
                    scene_fields::ReadPlain(value, target.*member);
                }
            }};
}

// One of a closed set of names; missing keeps the default.
template <typename T, typename E, std::size_t N>
SceneField<T> Choice(const char* name, E T::*member, const std::pair<std::string_view, E> (&choices)[N]) {
    return {name, false, [member, names = std::to_array(choices)](T& target, const SceneFile::Refs& value) {
                target.*member = value.Pick(names);
            }};
}

// A required nested record with fields of its own.
template <typename T, typename R>
SceneField<T> Record(const char* name, R T::*member, const SceneFields<R>& table) {
    return {name, true, [member, &table](T& target, const SceneFile::Refs& value) {
                target.*member = scene_fields::ReadRecord(table, value);
            }};
}

// A required list of nested records.
template <typename T, typename R>
SceneField<T> Records(const char* name, std::vector<R> T::*member, const SceneFields<R>& table) {
    return {name, true, [member, &table](T& target, const SceneFile::Refs& value) {
                target.*member =
                    scene_fields::EachOf<R>(value, "records", [&table](const SceneFile::Refs& item) {
                        return scene_fields::ReadRecord(table, item);
                    });
            }};
}

// A field of another kind that the layout may leave out.
template <typename T> SceneField<T> Optional(SceneField<T> field) {
    field.required = false;
    return field;
}

// Registers C under its authored name. C declares its fields with a static Fields() returning the table,
// for C itself or for the parts C is constructed from; a component without Fields() has none.
template <typename C> void RegisterSceneComponent(const std::string& type) {
    SceneFile::RegisterComponent(type, [](SceneObject& owner, const SceneFile::Refs& refs) {
        if constexpr (requires { C::Fields(); }) {
            using Target = typename std::remove_cvref_t<decltype(C::Fields())>::Target;
            if constexpr (std::is_same_v<Target, C>) {
                C::Fields().Fill(owner.AddComponent<C>(), refs);
            } else {
                Target parts{};
                C::Fields().Fill(parts, refs);
                owner.AddComponent<C>(std::move(parts));
            }
        } else {
            owner.AddComponent<C>();
        }
    });
}

} // namespace zeroin::platform
