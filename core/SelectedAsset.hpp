#pragma once

#include <stdexcept>
#include <string>

namespace zeroin {

// The lifecycle of the one asset selected in a record's value (the game mode, the skin), shared by the
// controllers that drive them. Every selection de-initialises the last asset and initialises and starts
// the new one, so selecting the same asset again starts it afresh. An empty selection still
// de-initialises the last one, then is refused with `emptyMessage`.
template <typename Asset> void SwitchSelectedAsset(Asset*& last, Asset* selected, const char* emptyMessage) {
    if (last != nullptr) {
        last->DeInit();
    }
    last = selected;
    if (selected == nullptr) {
        throw std::logic_error(emptyMessage);
    }
    selected->Init();
    selected->Start();
}

// The selected asset's per-frame step; nothing while none is selected.
template <typename Asset> void UpdateSelectedAsset(Asset* selected) {
    if (selected != nullptr) {
        selected->Update();
    }
}

} // namespace zeroin
