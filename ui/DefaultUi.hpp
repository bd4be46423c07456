#pragma once

#include "core/contracts/AUiScriptable.hpp"
#include "platform/ui/SceneTraversal.hpp"

#include <vector>

namespace zeroin {

// Screen navigation on the screen framework's registry of elements.
class DefaultUi : public AUiScriptable {
public:
    using AUiScriptable::GetUi;
    // An override named GetUi hides the base's overloads of that name, so the using-declaration
    // above is what keeps the typed template callable on this class.
    std::vector<platform::UiElement*> GetUi(const std::string& uiName,
                                            const std::string& uiCategory) override;
    void SetUi(const std::string& uiName, const std::string& uiCategory, bool instantAction) override;
    void SetUiHierarchy(const std::string& uiName, const std::string& uiCategory,
                        bool instantAction) override;
    void PushUi(const std::string& uiName, const std::string& uiCategory, bool instantAction) override;
    void PushUiHierarchy(const std::string& uiName, const std::string& uiCategory,
                         bool instantAction) override;
    void PopUi(const std::string& uiName, const std::string& uiCategory, bool instantAction) override;
    void PopUiHierarchy(const std::string& uiName, const std::string& uiCategory,
                        bool instantAction) override;
    void PushLastUi() override;
    void ClearUi(bool instantAction) override;

private:
    // Each element under the name and category, preceded by the elements its ancestors (or descendants)
    // carry.
    std::vector<platform::UiElement*> WithRelatives(const std::string& uiName, const std::string& uiCategory,
                                                    bool ancestors) const;

    // Walks the scene objects for WithRelatives, upwards or downwards.
    platform::SceneTraversal sceneTraversal;
};

} // namespace zeroin
