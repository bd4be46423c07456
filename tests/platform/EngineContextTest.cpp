/*
 * Checks that the shared context points to the engine or asset database made last, goes back to
 * the one before when that ends, and throws while there is none.
 */
#include "platform/engine/EngineContext.hpp"

#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace zeroin::platform {
namespace {

TEST(EngineContext, RunsTheEngineMadeLastAndTheOneBeforeOnceItEnds) {
    auto& context = EngineContext::Current();
    // The context is shared by the whole process, so this needs every engine of earlier tests to
    // be gone.
    ASSERT_FALSE(context.HasRunningEngine());
    EXPECT_THROW(context.RunningEngine(), std::logic_error);

    Engine outer;
    EXPECT_EQ(&context.RunningEngine(), &outer);
    {
        Engine inner;
        EXPECT_EQ(&context.RunningEngine(), &inner);
    }
    EXPECT_EQ(&context.RunningEngine(), &outer);
}

TEST(EngineContext, LoadsTheAssetDatabaseMadeLastAndTheOneBeforeOnceItEnds) {
    auto& context = EngineContext::Current();
    EXPECT_THROW(context.LoadedAssets(), AssetError);

    // Held by pointer so that it can be ended inside the test.
    auto outer = std::make_unique<AssetDatabase>();
    {
        AssetDatabase inner;
        EXPECT_EQ(&context.LoadedAssets(), &inner);
    }
    EXPECT_EQ(&context.LoadedAssets(), outer.get());
    outer.reset();
    EXPECT_THROW(context.LoadedAssets(), AssetError);
}

} // namespace
} // namespace zeroin::platform
