#pragma once

#include <filesystem>

namespace zeroin::platform::web {

// The folder whose files the page keeps in the browser's IndexedDB between visits. The page mounts it
// and loads it before the game starts.
inline const std::filesystem::path PersistentRoot = "/persistent";

// Copies the folder's changes to IndexedDB in one transaction, after the current one if one is running:
// either the whole change reaches the database or none of it does. Returns at once; the copy completes
// in the browser's event loop. Only the tab that keeps the saves copies (web/zeroin-page.js).
void FlushToBrowserStorage();

} // namespace zeroin::platform::web
