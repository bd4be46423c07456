#pragma once

#include "core/CustomScriptableObject.hpp"

namespace zeroin {

// A skin: the artwork of the buttons and the behaviour of the backgrounds.
class GameSkinScriptable : public CustomScriptableObject {
public:
    virtual void Init() {}
    virtual void DeInit() {}
    virtual void Start() {}
    virtual void Update() {}
};

} // namespace zeroin
