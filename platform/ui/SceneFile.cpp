#include "platform/ui/SceneFile.hpp"

#include "platform/engine/AuthoredFile.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiElement.hpp"
#include "platform/ui/UiImage.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zeroin::platform {

namespace {

struct RegisteredFactories {
    std::map<std::string, SceneFile::Factory> factories;
};

// The registry is fetched from the current engine context on each call, so a type is registered
// and looked up in whichever context is current at that moment.
std::map<std::string, SceneFile::Factory>& Factories() {
    return EngineContext::Current().Slot<RegisteredFactories>().factories;
}

struct Pending {
    SceneObject* owner;
    const Json* components;
};

[[noreturn]] void Fail(const std::string& origin, const std::string& why) {
    throw AssetError(origin + ": " + why);
}

// Where an object sits in its file: "Screen/Panel/Button".
std::string PathTo(const SceneObject& object) {
    return object.Parent() == nullptr ? object.Name() : PathTo(*object.Parent()) + "/" + object.Name();
}

// A part of an object (its image, its text...): a record of layout keys, each of them known.
template <typename Read> void ReadPart(const SceneFile::Refs& layout, const char* key, Read&& read) {
    if (const auto* value = layout.Find(key)) {
        const auto part = layout.Member(key, *value);
        if (!value->is_object()) {
            part.Fail("must be an object of layout keys, not " + value->dump());
        }
        read(part);
        part.RefuseUnread("key");
    }
}

// A fixed number of numbers, such as a rectangle.
template <std::size_t N>
std::array<float, N> Numbers(const SceneFile::Refs& layout, const char* key, const char* shape) {
    std::vector<float> numbers;
    layout.Read(key, numbers);
    if (numbers.size() != N) {
        layout.Fail(std::string(key) + " is " + shape);
    }
    std::array<float, N> fixed{};
    std::copy(numbers.begin(), numbers.end(), fixed.begin());
    return fixed;
}

// "#RRGGBB" or "#RRGGBBAA".
Color ReadColor(const SceneFile::Refs& part, const Json& value) {
    const std::string text = value.is_string() ? value.get<std::string>() : "";
    const auto channel = [&](std::size_t at) -> std::optional<float> {
        unsigned v = 0;
        const char* first = text.data() + at;
        const auto [end, error] = std::from_chars(first, first + 2, v, 16);
        if (error != std::errc() || end != first + 2) {
            return std::nullopt;
        }
        return static_cast<float>(v) / 255.0F;
    };
    if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
        const auto r = channel(1);
        const auto g = channel(3);
        const auto b = channel(5);
        const auto a = text.size() == 9 ? channel(7) : std::optional(1.0F);
        if (r && g && b && a) {
            return {*r, *g, *b, *a};
        }
    }
    part.Fail("color is written #RRGGBB or #RRGGBBAA, not " + value.dump());
}

void AddRect(SceneObject& object, const SceneFile::Refs& layout, Rect parentSize) {
    if (layout.Find("rect") == nullptr) {
        if (layout.Find("anchor") != nullptr) {
            layout.Fail("anchor places a rect, and this object has none");
        }
        object.AddComponent<RectTransform>(Rect{0.0F, 0.0F, parentSize.w, parentSize.h}).SetStretched(true);
        return;
    }
    const auto [x, y, w, h] = Numbers<4>(layout, "rect", "[x, y, width, height]");
    static constexpr std::array<std::pair<std::string_view, RectTransform::Anchor>, 4> anchors{
        {{"top", RectTransform::Anchor::Top},
         {"middle", RectTransform::Anchor::Middle},
         {"bottom", RectTransform::Anchor::Bottom},
         {"fill", RectTransform::Anchor::Fill}}};
    object.AddComponent<RectTransform>(Rect{x, y, w, h})
        .SetLayout(layout.Choice("anchor", anchors, RectTransform::Anchor::Top),
                   {parentSize.w, parentSize.h});
}

void AddImage(SceneObject& object, const SceneFile::Refs& image) {
    auto& part = object.AddComponent<UiImage>();
    part.SetSprite(image.Value("sprite", std::string()));
    if (const auto* color = image.Find("color")) {
        part.SetColor(ReadColor(image, *color));
    }
    static constexpr std::array<std::pair<std::string_view, UiImage::FillMethod>, 2> fills{
        {{"simple", UiImage::FillMethod::Simple}, {"radial", UiImage::FillMethod::Radial}}};
    part.SetFill(image.Choice("fill", fills, UiImage::FillMethod::Simple));
    part.SetFillAmount(image.Value("fillAmount", 1.0F));
    part.SetPreserveAspect(image.Value("preserveAspect", false));
    part.SetCovers(image.Value("cover", false));
    part.SetBlocksInput(image.Value("blocksInput", false));
    if (image.Find("slice") != nullptr) {
        const auto [inset, border] =
            Numbers<2>(image, "slice", "[inset in sprite pixels, border in reference units]");
        part.SetSlice(inset, border);
    }
}

void AddText(SceneObject& object, const SceneFile::Refs& text) {
    auto& part = object.AddComponent<Text>();
    part.SetText(text.Value("text", std::string()));
    TextStyle style;
    style.fontSize = text.Value("size", 20.0F);
    style.bold = text.Value("bold", false);
    static constexpr std::array<std::pair<std::string_view, bool>, 2> overflows{
        {{"wrap", false}, {"ellipsis", true}}};
    style.ellipsis = text.Choice("overflow", overflows, false);
    static constexpr std::array<std::pair<std::string_view, TextAlign>, 3> aligns{
        {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}}};
    style.align = text.Choice("align", aligns, TextAlign::Center);
    part.SetStyle(style);
    if (const auto* color = text.Find("color")) {
        part.SetColor(ReadColor(text, *color));
    }
}

void AddParts(SceneObject& object, const SceneFile::Refs& layout, Rect parentSize) {
    AddRect(object, layout, parentSize);
    ReadPart(layout, "element", [&](const SceneFile::Refs& e) {
        auto& element = object.AddComponent<UiElement>(e.Value("name", object.Name()),
                                                       e.Value("category", std::string("Default")),
                                                       e.Value("visible", false));
        element.SetModal(e.Value("modal", false));
    });
    ReadPart(layout, "canvasGroup", [&](const SceneFile::Refs& g) {
        auto& group = object.AddComponent<CanvasGroup>();
        group.SetInteractable(g.Value("interactable", true));
        group.SetAlpha(g.Value("alpha", 1.0F));
    });
    ReadPart(layout, "image", [&](const SceneFile::Refs& i) { AddImage(object, i); });
    ReadPart(layout, "text", [&](const SceneFile::Refs& t) { AddText(object, t); });
    ReadPart(layout, "input", [&](const SceneFile::Refs& f) {
        auto& field = object.AddComponent<InputField>();
        field.SetPlaceholder(f.Value("placeholder", std::string()));
        field.SetPassword(f.Value("password", false));
        field.SetCharacterLimit(f.Value("limit", std::size_t{64}));
    });
    ReadPart(layout, "button", [&](const SceneFile::Refs& b) {
        auto& button = object.AddComponent<Button>();
        button.SetInteractable(b.Value("interactable", true));
        button.SetBackButton(b.Value("back", false));
        button.SetClickSound(b.Value("sound", std::string()));
    });
}

struct Built {
    SceneObject* object;
    bool active;
};

// Builds one object and its children, inactive, and returns whether the layout wants it active.
Built BuildNode(Engine& engine, const Json& node, SceneObject* parent, const std::string& origin,
                std::vector<Pending>& pending) {
    const auto name = node.is_object() ? node.find("name") : node.end();
    if (!node.is_object() || name == node.end() || !name->is_string()) {
        Fail(origin + (parent == nullptr ? "" : ": " + PathTo(*parent)), "every object needs a name");
    }
    auto& object = engine.CreateObject(name->get<std::string>());
    // Inactive while it is built, so that no component is enabled before its fields are wired.
    object.SetActive(false);
    object.SetParent(parent);
    const SceneFile::Refs layout(object, node, origin + ": " + PathTo(object));
    layout.Find("name");
    object.SetTag(layout.Value("tag", std::string("Untagged")));
    Rect parentSize{0.0F, 0.0F, ReferenceWidth, ReferenceHeight};
    if (parent != nullptr) {
        if (const auto* rect = parent->GetComponent<RectTransform>()) {
            parentSize = rect->Local();
        }
    }
    AddParts(object, layout, parentSize);
    if (const auto* components = layout.Find("components")) {
        if (!components->is_array()) {
            layout.Fail("components is a list of {\"type\", \"fields\"}");
        }
        pending.push_back({&object, components});
    }
    if (const auto* children = layout.Find("children")) {
        if (!children->is_array()) {
            layout.Fail("children is a list of objects");
        }
        for (const auto& child : *children) {
            const auto built = BuildNode(engine, child, &object, origin, pending);
            built.object->SetActive(built.active);
        }
    }
    const bool active = layout.Value("active", true);
    layout.RefuseUnread("key");
    return {&object, active};
}

void WireComponents(const Pending& pending, const std::string& origin) {
    for (const auto& component : *pending.components) {
        const SceneFile::Refs entry(*pending.owner, component, origin + ": " + PathTo(*pending.owner));
        if (!component.is_object()) {
            entry.Fail("a component is {\"type\", \"fields\"}, not " + component.dump());
        }
        const std::string type = entry.Value("type", std::string());
        const auto factory = Factories().find(type);
        if (factory == Factories().end()) {
            entry.Fail("unknown component type \"" + type + "\"");
        }
        static const Json none = Json::object();
        const auto* fields = entry.Find("fields");
        entry.RefuseUnread("key");
        if (fields != nullptr && !fields->is_object()) {
            entry.Fail(type + ": fields must be an object");
        }
        const auto refs = entry.Member(type.c_str(), fields == nullptr ? none : *fields);
        factory->second(*pending.owner, refs);
        refs.RefuseUnread("field");
    }
}

SceneObject* FindChild(const SceneObject& parent, std::string_view name) {
    for (auto* child : parent.Children()) {
        if (child->Name() == name) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

SceneObject* SceneFile::Find(std::string_view path) {
    SceneObject* at = nullptr;
    std::size_t start = 0;
    do {
        const std::size_t slash = path.find('/', start);
        const auto part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (at == nullptr) {
            for (auto* root : EngineContext::Current().RunningEngine().Objects()) {
                if (root->Parent() == nullptr && root->Name() == part) {
                    at = root;
                }
            }
        } else {
            at = FindChild(*at, part);
        }
        if (at == nullptr || slash == std::string_view::npos) {
            return at;
        }
        start = slash + 1;
    } while (true);
}

SceneObject& SceneFile::Refs::Object(std::string_view path) const {
    auto* found = SceneFile::Find(path);
    if (found == nullptr) {
        Fail("no object at \"" + std::string(path) + "\"");
    }
    return *found;
}

void SceneFile::Refs::RefuseUnread(const char* what) const {
    if (const auto unread = members.Unread(); !unread.empty()) {
        Fail(std::string(what) + " \"" + unread.front() + "\" is read by no code");
    }
}

// Registering a type again replaces its earlier factory.
void SceneFile::RegisterComponent(const std::string& type, Factory factory) {
    Factories().insert_or_assign(type, std::move(factory));
}

std::vector<SceneObject*> SceneFile::Build(Engine& engine, const Json& nodes, SceneObject* parent,
                                           const std::string& origin) {
    std::vector<Pending> pending;
    std::vector<Built> roots;
    const auto build = [&](const Json& node) {
        roots.push_back(BuildNode(engine, node, parent, origin, pending));
    };
    if (nodes.is_array()) {
        std::for_each(nodes.begin(), nodes.end(), build);
    } else {
        build(nodes);
    }
    for (const auto& component : pending) {
        WireComponents(component, origin);
    }
    std::vector<SceneObject*> result;
    for (const auto& [root, active] : roots) {
        root->SetActive(active);
        result.push_back(root);
    }
    return result;
}

std::vector<SceneObject*> SceneFile::Load(Engine& engine, const std::filesystem::path& file) {
    const Json document = ReadAuthoredJson(file);
    if (!document.is_object() || !document.contains("objects")) {
        Fail(file.string(), "a scene file is an object with \"objects\"");
    }
    const TrackedMembers top(document);
    const auto* objects = top.Find("objects");
    if (objects == nullptr || !objects->is_array()) {
        Fail(file.string(), "a layout is {\"objects\": [...]}");
    }
    if (const auto unread = top.Unread(); !unread.empty()) {
        Fail(file.string(), "key \"" + unread.front() + "\" is read by no code");
    }
    return Build(engine, *objects, nullptr, file.string());
}

} // namespace zeroin::platform
