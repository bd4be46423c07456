/*
 * Asks the backend every frame, so the notice comes and goes without any event.
 */
#include "ui/ServiceDownUiController.hpp"

#include "backend/ABackendScriptable.hpp"
#include "platform/engine/SceneObject.hpp"

namespace zeroin {

void ServiceDownUiController::Update() {
    notice->SetActive(!Backend->IsAvailable());
}

} // namespace zeroin
