#include "ui/ServiceDownUiController.hpp"

#include "backend/ABackendScriptable.hpp"
#include "platform/SceneObject.hpp"

namespace zeroin {

void ServiceDownUiController::Update() {
    notice->SetActive(!Backend->IsAvailable());
}

} // namespace zeroin
