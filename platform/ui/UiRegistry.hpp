#pragma once

#include <string_view>
#include <vector>

namespace zeroin::platform {

class UiElement;

// Every screen element that exists, in the order they were made.
class UiRegistry {
public:
    static const std::vector<UiElement*>& All();
    static std::vector<UiElement*> Find(std::string_view name, std::string_view category);
    static std::vector<UiElement*> Visible();

private:
    friend class UiElement;
    static void Add(UiElement& element);
    static void Remove(UiElement& element);
};

} // namespace zeroin::platform
