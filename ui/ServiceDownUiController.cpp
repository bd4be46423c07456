#include "ui/ServiceDownUiController.hpp"

#include "core/contracts/ABackendScriptable.hpp"
#include "platform/engine/SceneObject.hpp"

namespace zeroin {

void ServiceDownUiController::Update() {
    notice->SetActive(!Backend->IsAvailable());
}

} // namespace zeroin
