#pragma once

namespace zeroin {

// Makes the game's scene components known to layout files, under their class names, with their fields
// read from the layout (objects by path, enumerations by value name).
void RegisterSceneComponents();

} // namespace zeroin
