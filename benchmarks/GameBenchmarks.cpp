// The costs that bound the frame budget: a whole frame of a running play, an observable assignment, and
// dealing one set.
#include "app/GameAssetTypes.hpp"
#include "app/SimulatedPlayer.hpp"
#include "core/GameController.hpp"
#include "core/GameData.hpp"
#include "core/MonitoredVariable.hpp"
#include "core/Singleton.hpp"
#include "modes/Utilities.hpp"
#include "persistence/GameSerializationController.hpp"
#include "platform/engine/AssetDatabase.hpp"
#include "platform/engine/Engine.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Random.hpp"
#include "platform/os/Log.hpp"

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace zeroin;

// One frame of a play in progress, with the authored modes, a player tapping and the plays restarting.
void BM_RunningPlayFrame(benchmark::State& state) {
    // The sink swallows log messages, so the cost of writing them stays out of the figure. An
    // empty sink replaces it after the loop.
    platform::Log::SetSink([](platform::Log::Level, std::string_view) {});
    // A fixed seed starts the random draws from the same state in repeated runs, so their times
    // can be compared.
    platform::EngineContext::Current().RandomSource().Seed(5);
    platform::Engine engine;
    platform::AssetDatabase assets;
    RegisterGameAssetTypes(assets);
    assets.LoadFolder(platform::AssetDatabase::DefaultFolder() / "data");
    assets.EnableAll();
    auto* game = Singleton::Get<GameData>();
    engine.CreateObject("GameController").AddComponent<GameController>();
    engine.CreateObject("Player").AddComponent<SimulatedPlayer>(SimulatedPlayer::Style{});
    constexpr float frame = 1.0F / 60.0F;
    // One step is taken before timing starts, so work done once in the first frame is not charged
    // to the loop.
    engine.Step(frame);

    for (auto _ : state) {
        engine.Step(frame);
        // A finished play is sent back to the menu, so that another can start. Otherwise the loop
        // would go on timing the results screen.
        if (game->GameState.Value() == GameStateType::Results) {
            game->GameState.SetValue(GameStateType::GameMenu);
        }
    }
    platform::Log::SetSink({});
}
BENCHMARK(BM_RunningPlayFrame);

// The running sum gives the handler an effect that can be read after the loop.
struct Subscriber {
    int total = 0;
    void OnSet(int value) { total += value; }
};

// The handlers are bound to the addresses of a, b and c, so those objects must outlive the last
// SetValue.
void BM_MonitoredAssignmentThreeSubscribers(benchmark::State& state) {
    MonitoredVariable<int> value;
    Subscriber a;
    Subscriber b;
    Subscriber c;
    value.OnValueSet.Subscribe(Handler<int>::Of<&Subscriber::OnSet>(&a));
    value.OnValueSet.Subscribe(Handler<int>::Of<&Subscriber::OnSet>(&b));
    value.OnValueSet.Subscribe(Handler<int>::Of<&Subscriber::OnSet>(&c));
    int next = 0;
    for (auto _ : state) {
        // The counter makes each assignment differ from the one before it.
        value.SetValue(next++);
    }
    benchmark::DoNotOptimize(a.total + b.total + c.total);
}
BENCHMARK(BM_MonitoredAssignmentThreeSubscribers);

// The baseline for the benchmark above: the same three additions, called through std::function.
void BM_ThreeStdFunctions(benchmark::State& state) {
    Subscriber a;
    Subscriber b;
    Subscriber c;
    std::function<void(int)> fa = [&a](int v) { a.OnSet(v); };
    std::function<void(int)> fb = [&b](int v) { b.OnSet(v); };
    std::function<void(int)> fc = [&c](int v) { c.OnSet(v); };
    // Passing the wrappers to DoNotOptimize makes their contents opaque to the compiler, which
    // could otherwise see the lambdas and inline the calls.
    benchmark::DoNotOptimize(fa);
    benchmark::DoNotOptimize(fb);
    benchmark::DoNotOptimize(fc);
    int next = 0;
    for (auto _ : state) {
        fa(next);
        fb(next);
        fc(next);
        ++next;
    }
    benchmark::DoNotOptimize(a.total + b.total + c.total);
}
BENCHMARK(BM_ThreeStdFunctions);

// The same two at a fixed count, for benchmarks/instructions.sh: callgrind's instruction total over a
// known number of iterations, which does not move with the machine's load as times do.
BENCHMARK(BM_MonitoredAssignmentThreeSubscribers)->Name("Instructions/Assignment")->Iterations(100000);
BENCHMARK(BM_ThreeStdFunctions)->Name("Instructions/ThreeStdFunctions")->Iterations(100000);

void BM_DealOneSet(benchmark::State& state) {
    platform::EngineContext::Current().RandomSource().Seed(3);
    int target = 5;
    for (auto _ : state) {
        auto numbers = Utilities::GenerateRandomNumbers(target, 4, 8, 1.0F, 25.0F);
        Utilities::Shuffle(numbers);
        benchmark::DoNotOptimize(numbers.data());
        // The target runs from 5 to 19 and wraps to 5, so the time is an average over 15 targets.
        target = target == 19 ? 5 : target + 1;
    }
}
BENCHMARK(BM_DealOneSet);

// Reading a progress file whose mode map has n entries: linear in the members, not quadratic.
void BM_LoadProgressWithManyModes(benchmark::State& state) {
    GameSerializationController::GameData progress;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        progress.GameModes["Mode" + std::to_string(i)].HiScore = static_cast<int>(i);
    }
    // The text is built once, before the loop, so parsing alone is timed.
    const auto text = platform::ToJson(progress, platform::JsonStyle::Indented);
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::FromJson<GameSerializationController::GameData>(text));
    }
    state.SetComplexityN(state.range(0));
}
// The range runs over the powers of 10 between its ends, plus the ends: 500, 1000, 10000 and
// 50000. The times are then fitted to a straight line.
BENCHMARK(BM_LoadProgressWithManyModes)->RangeMultiplier(10)->Range(500, 50000)->Complexity(benchmark::oN);

} // namespace
