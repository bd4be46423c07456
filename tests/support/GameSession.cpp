/*
 * Supplies what tests need to run the real game in isolation: a private data folder, a fixed
 * clock, ordinary file permissions, an address nobody answers on and a session over the authored
 * assets. Several helpers change process or thread state in the constructor and restore it in the
 * destructor, so they have to be scoped objects. GameSession's constructor edits the registry and
 * the service address before it enables the assets; Launch then adds the persistence controller
 * and Step advances time.
 */
#include "tests/support/GameSession.hpp"

#include "app/GameAssetTypes.hpp"
#include "backend/CloudBackend.hpp"
#include "core/Singleton.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <fstream>
#include <linux/capability.h>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zeroin::testing {

TempFolder::TempFolder() {
    // The process id keeps parallel test programs apart and the counter keeps folders within one
    // apart, for example zeroin-test-4242-0 and zeroin-test-4242-1.
    static std::atomic<int> counter{0};
    path = std::filesystem::temp_directory_path() /
           ("zeroin-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a run that was killed may have left a folder of this name.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

TempFolder::~TempFolder() {
    // The overload with an error code does not throw for a failed removal, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void TempFolder::Write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the text is on file for the next
    // one. It replaces an existing file but creates no folders: a subfolder in the name must
    // exist.
    std::ofstream(path / name, std::ios::binary) << text;
}

std::string TempFolder::Read(const std::string& name) const {
    std::ifstream file(path / name, std::ios::binary);
    if (!file) {
        throw std::runtime_error("no file " + name);
    }
    std::ostringstream text;
    // An empty file inserts nothing and sets failbit on text, yet str() still returns the empty
    // string.
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> TempFolder::Names() const {
    std::vector<std::string> names;
    // Lists one level, subfolders included, in an unspecified order; hence the sort.
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Texts(const LogCapture& log) {
    std::vector<std::string> texts;
    for (const auto& entry : log.entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

int Count(const LogCapture& log, const std::string& line) {
    return static_cast<int>(
        std::count_if(log.entries.begin(), log.entries.end(), [&](const auto& e) { return e.text == line; }));
}

int CountStartingWith(const LogCapture& log, const std::string& prefix) {
    return static_cast<int>(std::count_if(log.entries.begin(), log.entries.end(),
                                          [&](const auto& e) { return e.text.starts_with(prefix); }));
}

namespace {

// The calling thread's capability sets; the first 32 capabilities are all that matter here.
struct Capabilities {
    // Process id 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 splits each 64-bit set over two structures and the kernel fills both, so a single
    // one would be overrun.
    __user_cap_data_struct data[2]{};
};

Capabilities OwnCapabilities() {
    Capabilities caps;
    if (::syscall(SYS_capget, &caps.header, caps.data) != 0) {
        throw std::runtime_error("cannot read the thread's capabilities");
    }
    return caps;
}

// capset replaces the permitted, effective and inheritable sets together, so the other two go back
// as they were read.
void SetEffective(Capabilities caps, std::uint32_t effective) {
    caps.data[0].effective = effective;
    if (::syscall(SYS_capset, &caps.header, caps.data) != 0) {
        throw std::runtime_error("cannot set the thread's capabilities");
    }
}

// The first bypasses read, write and execute checks, the second read and directory search checks,
// so dropping one alone would still let root read a forbidden file. Bits 1 and 2 make the mask 6.
constexpr std::uint32_t FileAccessOverrides = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);

} // namespace

WithoutFileAccessOverride::WithoutFileAccessOverride() {
    const auto caps = OwnCapabilities();
    savedEffective = caps.data[0].effective;
    // Clearing bits that are not set changes nothing, so this also works for an ordinary user.
    SetEffective(caps, savedEffective & ~FileAccessOverrides);
}

WithoutFileAccessOverride::~WithoutFileAccessOverride() {
    // The permitted set was left alone, so the effective one can be raised again.
    try {
        // SetEffective and OwnCapabilities throw on failure, and an exception leaving a destructor
        // would end the program.
        SetEffective(OwnCapabilities(), savedEffective);
    } catch (const std::exception&) {
    }
}

// SetSource returns the source it replaces, so fixed clocks can nest if they end in reverse order.
FixedClock::FixedClock() : previous(platform::Clock::SetSource(&FixedClock::When)) {}
FixedClock::~FixedClock() {
    platform::Clock::SetSource(previous);
}

std::chrono::system_clock::time_point FixedClock::When() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1767225600)); // 2026-01-01 00:00 UTC
}

std::string UnusedLoopbackAddress() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0) {
        throw std::runtime_error("no socket for a free port");
    }
    // Zeroed, so the port is 0, which asks the system to pick a free one; getsockname then reads
    // the choice back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The outcome is kept until the socket is closed, so that a failure does not leak the
    // descriptor. The socket never listens.
    const bool bound = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                       ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(socket);
    if (!bound) {
        throw std::runtime_error("no free loopback port");
    }
    // sin_port is in network byte order and needs ntohs to become the number.
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

GameSession::GameSession(const std::filesystem::path& dataFolder, const std::string& backendAsset,
                         const std::string& serviceAddress,
                         const std::function<void(platform::AssetDatabase&)>& addAssets) {
    engine.GetApplication().SetPersistentDataPath(dataFolder);
    RegisterGameAssetTypes(assets);
    assets.LoadFolder(platform::AssetDatabase::DefaultFolder() / "data");
    // An empty std::function tests false, and calling one would throw.
    if (addAssets) {
        addAssets(assets);
    }
    // Comes after addAssets, so a test can name a backend that it has just added.
    if (!backendAsset.empty()) {
        assets.Find<SingletonConfig>("SingletonConfig")->Singletons[typeid(ABackendScriptable)] =
            assets.Find<DefaultBackend>(backendAsset);
    }
    // Set whichever backend is chosen, and before the assets are enabled.
    assets.Find<CloudBackend>("CloudBackend")->ServiceAddress =
        serviceAddress.empty() ? UnusedLoopbackAddress() : serviceAddress;
    // The Singleton lookups below depend on this, and changes to the registry belong above it.
    assets.EnableAll();
    game = Singleton::Get<GameData>();
    settings = Singleton::Get<SettingsData>();
    // Null when the registered backend does not derive from DefaultBackend.
    backend = dynamic_cast<DefaultBackend*>(Singleton::Get<ABackendScriptable>());
    classic = assets.Find<GameModeScriptable>("Classic");
    survival = assets.Find<GameModeScriptable>("Survival");
}

// Kept out of the constructor so that a test can prepare the session first, or go without the
// persistence controller by just calling Step.
void GameSession::Launch() {
    engine.CreateObject("GameSerializationController").AddComponent<GameSerializationController>();
    Step();
}

void GameSession::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // A fixed frame length keeps timing repeatable whatever the machine's speed: 60 frames are
        // one second of game time.
        engine.Step(1.0F / 60.0F);
    }
}

} // namespace zeroin::testing
