#pragma once

#include "core/CustomScriptableObject.hpp"
#include "core/Event.hpp"

#include <string>
#include <typeinfo>
#include <vector>

namespace zeroin::platform {
class UiElement;
}

namespace zeroin {

// Screen navigation: showing ("push") and hiding ("pop") screen elements by name and category, alone or
// with the elements that enclose or are enclosed by them.
class AUiScriptable : public CustomScriptableObject {
public:
    Event<std::string, std::string> OnPushUi;
    Event<std::string, std::string> OnPopUi;

    // Every element registered under the name and category, in the registry's order.
    virtual std::vector<platform::UiElement*> GetUi(const std::string& uiName,
                                                    const std::string& uiCategory) = 0;
    virtual void SetUi(const std::string& uiName, const std::string& uiCategory, bool instantAction) = 0;
    virtual void SetUiHierarchy(const std::string& uiName, const std::string& uiCategory,
                                bool instantAction) = 0;
    virtual void PushUi(const std::string& uiName, const std::string& uiCategory, bool instantAction) = 0;
    virtual void PushUiHierarchy(const std::string& uiName, const std::string& uiCategory,
                                 bool instantAction) = 0;
    virtual void PopUi(const std::string& uiName, const std::string& uiCategory, bool instantAction) = 0;
    virtual void PopUiHierarchy(const std::string& uiName, const std::string& uiCategory,
                                bool instantAction) = 0;
    virtual void PushLastUi() = 0;
    virtual void ClearUi(bool instantAction) = 0;

    // The elements as the type asked for; one that is not of that type fails with std::bad_cast.
    template <typename T> std::vector<T*> GetUi(const std::string& uiName, const std::string& uiCategory) {
        std::vector<T*> typed;
        for (auto* element : GetUi(uiName, uiCategory)) {
            auto* cast = dynamic_cast<T*>(element);
            if (cast == nullptr) {
                throw std::bad_cast();
            }
            typed.push_back(cast);
        }
        return typed;
    }

protected:
    // The navigation contract names these two with a leading underscore.
    // NOLINTNEXTLINE(bugprone-reserved-identifier)
    void _OnPushUi(const std::string& uiName, const std::string& uiCategory) {
        OnPushUi.Raise(uiName, uiCategory);
    }
    // NOLINTNEXTLINE(bugprone-reserved-identifier)
    void _OnPopUi(const std::string& uiName, const std::string& uiCategory) {
        OnPopUi.Raise(uiName, uiCategory);
    }
};

} // namespace zeroin
