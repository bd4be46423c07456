#include "ui/ServiceDownUiController.hpp"

#include "core/contracts/ABackendScriptable.hpp"
#include "platform/engine/SceneObject.hpp"
#include "platform/ui/SceneFields.hpp"

namespace zeroin {

void ServiceDownUiController::Update() {
    notice->SetActive(!Backend->IsAvailable());
}

const platform::SceneFields<ServiceDownUiController>& ServiceDownUiController::Fields() {
    using C = ServiceDownUiController;
    static const platform::SceneFields<C> fields{
        platform::Ref("notice", &C::notice),
    };
    return fields;
}

} // namespace zeroin
