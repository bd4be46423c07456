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
#include <map>

namespace zeroin::platform {

namespace {

struct RegisteredFactories {
    std::map<std::string, SceneFile::Factory> factories;
};

std::map<std::string, SceneFile::Factory>& Factories() {
    return EngineContext::Current().Slot<RegisteredFactories>().factories;
}

struct Pending {
    SceneObject* owner;
    const Json* node;
};

[[noreturn]] void Fail(const std::string& origin, const std::string& why) {
    throw AssetError(origin + ": " + why);
}

float Number(const Json& value, const std::string& origin, const char* what) {
    if (!value.is_number()) {
        Fail(origin, std::string(what) + " must be a number");
    }
    return value.get<float>();
}

// "#RRGGBB" or "#RRGGBBAA".
Color ParseColor(const Json& value, const std::string& origin) {
    const std::string text = value.is_string() ? value.get<std::string>() : "";
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        Fail(origin, "a colour is written #RRGGBB or #RRGGBBAA, not " + value.dump());
    }
    auto channel = [&](std::size_t at) {
        std::size_t used = 0;
        const int v = std::stoi(text.substr(at, 2), &used, 16);
        if (used != 2) {
            Fail(origin, "bad colour " + text);
        }
        return static_cast<float>(v) / 255.0F;
    };
    return {channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.0F};
}

TextStyle ParseStyle(const Json& text, const std::string& origin) {
    TextStyle style;
    style.fontSize = Number(text.value("size", Json(20)), origin, "text size");
    style.bold = text.value("bold", false);
    style.ellipsis = text.value("overflow", std::string("wrap")) == "ellipsis";
    const std::string align = text.value("align", std::string("center"));
    if (align == "left") {
        style.align = TextAlign::Left;
    } else if (align == "right") {
        style.align = TextAlign::Right;
    } else if (align == "center") {
        style.align = TextAlign::Center;
    } else {
        Fail(origin, "text align is left, center or right, not " + align);
    }
    return style;
}

void AddParts(SceneObject& object, const Json& node, Rect parentSize, const std::string& origin) {
    Rect rect{0.0F, 0.0F, parentSize.w, parentSize.h};
    if (const auto r = node.find("rect"); r != node.end()) {
        if (!r->is_array() || r->size() != 4) {
            Fail(origin, object.Name() + ": rect is [x, y, width, height]");
        }
        rect = {Number((*r)[0], origin, "x"), Number((*r)[1], origin, "y"), Number((*r)[2], origin, "width"),
                Number((*r)[3], origin, "height")};
    }
    auto& transform = object.AddComponent<RectTransform>(rect);
    if (!node.contains("rect")) {
        transform.SetStretched(true);
    } else {
        const std::string anchor = node.value("anchor", std::string("top"));
        static const std::map<std::string, RectTransform::Anchor> anchors{
            {"top", RectTransform::Anchor::Top},
            {"middle", RectTransform::Anchor::Middle},
            {"bottom", RectTransform::Anchor::Bottom},
            {"fill", RectTransform::Anchor::Fill}};
        const auto found = anchors.find(anchor);
        if (found == anchors.end()) {
            Fail(origin, object.Name() + ": anchor is top, middle, bottom or fill, not " + anchor);
        }
        transform.SetLayout(found->second, {parentSize.w, parentSize.h});
    }
    if (const auto e = node.find("element"); e != node.end()) {
        auto& element = object.AddComponent<UiElement>(e->value("name", object.Name()),
                                                       e->value("category", std::string("Default")),
                                                       e->value("visible", false));
        element.SetModal(e->value("modal", false));
    }
    if (const auto g = node.find("canvasGroup"); g != node.end()) {
        auto& group = object.AddComponent<CanvasGroup>();
        group.SetInteractable(g->value("interactable", true));
        group.SetAlpha(g->value("alpha", 1.0F));
    }
    if (const auto i = node.find("image"); i != node.end()) {
        auto& image = object.AddComponent<UiImage>();
        image.SetSprite(i->value("sprite", std::string()));
        if (const auto c = i->find("color"); c != i->end()) {
            image.SetColor(ParseColor(*c, origin));
        }
        image.SetFill(i->value("fill", std::string("simple")) == "radial" ? UiImage::FillMethod::Radial
                                                                          : UiImage::FillMethod::Simple);
        image.SetFillAmount(i->value("fillAmount", 1.0F));
        image.SetPreserveAspect(i->value("preserveAspect", false));
        image.SetCovers(i->value("cover", false));
        image.SetBlocksInput(i->value("blocksInput", false));
        if (const auto slice = i->find("slice"); slice != i->end()) {
            if (!slice->is_array() || slice->size() != 2) {
                Fail(origin,
                     object.Name() + ": slice is [inset in sprite pixels, border in reference units]");
            }
            image.SetSlice(Number((*slice)[0], origin, "slice inset"),
                           Number((*slice)[1], origin, "slice border"));
        }
    }
    if (const auto t = node.find("text"); t != node.end()) {
        auto& text = object.AddComponent<Text>();
        text.SetText(t->value("text", std::string()));
        text.SetStyle(ParseStyle(*t, origin));
        if (const auto c = t->find("color"); c != t->end()) {
            text.SetColor(ParseColor(*c, origin));
        }
    }
    if (const auto f = node.find("input"); f != node.end()) {
        auto& field = object.AddComponent<InputField>();
        field.SetPlaceholder(f->value("placeholder", std::string()));
        field.SetPassword(f->value("password", false));
        field.SetCharacterLimit(f->value("limit", std::size_t{64}));
    }
    if (const auto b = node.find("button"); b != node.end()) {
        auto& button = object.AddComponent<Button>();
        button.SetInteractable(b->value("interactable", true));
        button.SetBackButton(b->value("back", false));
        button.SetClickSound(b->value("sound", std::string()));
    }
}

SceneObject& BuildNode(Engine& engine, const Json& node, SceneObject* parent, const std::string& origin,
                       std::vector<Pending>& pending) {
    if (!node.is_object() || !node.contains("name") || !node["name"].is_string()) {
        Fail(origin, "every object needs a name");
    }
    auto& object = engine.CreateObject(node["name"].get<std::string>());
    // Inactive while it is built, so that no component is enabled before its fields are wired.
    object.SetActive(false);
    object.SetParent(parent);
    object.SetTag(node.value("tag", std::string("Untagged")));
    Rect parentSize{0.0F, 0.0F, ReferenceWidth, ReferenceHeight};
    if (parent != nullptr) {
        if (const auto* rect = parent->GetComponent<RectTransform>()) {
            parentSize = rect->Local();
        }
    }
    AddParts(object, node, parentSize, origin);
    if (node.contains("components")) {
        pending.push_back({&object, &node});
    }
    if (const auto children = node.find("children"); children != node.end()) {
        for (const auto& child : *children) {
            BuildNode(engine, child, &object, origin, pending).SetActive(child.value("active", true));
        }
    }
    return object;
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

SceneObject& SceneFile::Refs::Object(std::string_view path) const {
    SceneObject* at = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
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
        if (at == nullptr) {
            Fail("no object at \"" + std::string(path) + "\"");
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    if (at == nullptr) {
        Fail("empty object path");
    }
    return *at;
}

std::string SceneFile::Refs::PathOf(const Json& object, const char* member) const {
    const auto found = object.find(member);
    if (found == object.end() || !found->is_string()) {
        Fail(std::string("field \"") + member + "\" needs the path of an object");
    }
    return found->get<std::string>();
}

void SceneFile::RegisterComponent(const std::string& type, Factory factory) {
    Factories().insert_or_assign(type, std::move(factory));
}

std::vector<SceneObject*> SceneFile::Build(Engine& engine, const Json& nodes, SceneObject* parent,
                                           const std::string& origin) {
    std::vector<Pending> pending;
    std::vector<std::pair<SceneObject*, bool>> roots;
    const auto build = [&](const Json& node) {
        roots.emplace_back(&BuildNode(engine, node, parent, origin, pending), node.value("active", true));
    };
    if (nodes.is_array()) {
        std::for_each(nodes.begin(), nodes.end(), build);
    } else {
        build(nodes);
    }
    for (const auto& [owner, node] : pending) {
        for (const auto& component : node->at("components")) {
            const std::string type = component.value("type", std::string());
            const auto factory = Factories().find(type);
            if (factory == Factories().end()) {
                Fail(origin, owner->Name() + ": unknown component type \"" + type + "\"");
            }
            static const Json none = Json::object();
            const auto fields = component.find("fields");
            const Refs refs(fields == component.end() ? none : *fields, origin + ": " + owner->Name());
            factory->second(*owner, refs);
            if (const auto unread = refs.Unread(); !unread.empty()) {
                refs.Fail(type + ": field \"" + unread.front() + "\" is read by no code");
            }
        }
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
    return Build(engine, document.at("objects"), nullptr, file.string());
}

} // namespace zeroin::platform
