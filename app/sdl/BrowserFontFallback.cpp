#include "app/sdl/FontFallback.hpp"
#include "app/sdl/FontSlices.hpp"
#include "app/sdl/FramePacing.hpp"
#include "platform/os/Log.hpp"

#include <emscripten.h>
#include <fstream>
#include <sstream>
#include <string>

namespace zeroin::sdl {

namespace {

// In a page there is no font configuration to ask: the build cuts fonts for the other scripts into
// slices beside the page (fonts/, listed in the preloaded /fonts/slices.json), and a slice is fetched
// the first time a text needs one of its characters. Until it has come, the text is drawn without it.
const std::filesystem::path ListFile = "/fonts/slices.json";
const std::filesystem::path SliceFolder = "/fonts/slices";
// A slice that could not be fetched (offline, say) is asked for again after this long.
constexpr double RetryAfterMs = 30000.0;

enum class SliceState { Missing, Asked, Loaded };

struct PageSlices {
    bool read = false;
    FontSlices list;
    std::vector<SliceState> states{};
    std::vector<double> failedAt{};
    std::uint64_t loaded = 0;
};

// One front end at a time in a page; the fetches' answers come back here.
PageSlices& Page() {
    static PageSlices page;
    return page;
}

// clang-format off
EM_JS(void, zeroin_fetch_font_slice, (int slice, const char* file), {
    const name = UTF8ToString(file);
    // Relative to the page, so that the site can live in any folder.
    fetch('fonts/' + name).then((reply) => {
        if (!reply.ok) {
            throw new Error('HTTP ' + reply.status);
        }
        return reply.arrayBuffer();
    }).then((bytes) => {
        FS.mkdirTree('/fonts/slices');
        FS.writeFile('/fonts/slices/' + name, new Uint8Array(bytes));
        Module._zeroin_font_slice_fetched(slice, 1);
    }).catch((error) => {
        console.warn('The font ' + name + ' cannot be fetched:', error);
        Module._zeroin_font_slice_fetched(slice, 0);
    });
});
// clang-format on

void ReadList(PageSlices& page) {
    page.read = true;
    std::ifstream in(ListFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    try {
        page.list = FontSlices::Parse(text.str());
    } catch (const std::exception& failure) {
        platform::Log::Warning("No font for other scripts: " + ListFile.string() + ": " + failure.what());
    }
    page.states.assign(page.list.Size(), SliceState::Missing);
    page.failedAt.assign(page.list.Size(), -RetryAfterMs);
}

} // namespace

FontFallback::FontFallback() {
    if (!Page().read) {
        ReadList(Page());
    }
    ready = Page().list.Size() > 0;
}

FontFallback::~FontFallback() = default;

std::optional<FontFallback::Face> FontFallback::For(char32_t character) {
    auto& page = Page();
    const auto slice = ready ? page.list.Find(character) : std::nullopt;
    if (!slice) {
        return std::nullopt;
    }
    auto& state = page.states[*slice];
    if (state == SliceState::Loaded) {
        return Face{SliceFolder / page.list.File(*slice), 0};
    }
    if (state == SliceState::Missing && emscripten_get_now() - page.failedAt[*slice] >= RetryAfterMs) {
        state = SliceState::Asked;
        zeroin_fetch_font_slice(static_cast<int>(*slice), page.list.File(*slice).c_str());
    }
    return std::nullopt;
}

std::uint64_t FontFallback::Generation() const {
    return Page().loaded;
}

std::vector<std::filesystem::path> FontFallback::MainFontCandidates(bool /*bold*/) {
    return {};
}

} // namespace zeroin::sdl

// The page's answer to zeroin_fetch_font_slice: the file is in SliceFolder, or could not be fetched.
extern "C" EMSCRIPTEN_KEEPALIVE void zeroin_font_slice_fetched(int slice, int fetched) {
    using namespace zeroin::sdl;
    auto& page = Page();
    if (slice < 0 || static_cast<std::size_t>(slice) >= page.states.size()) {
        return;
    }
    const auto at = static_cast<std::size_t>(slice);
    if (fetched != 0) {
        page.states[at] = SliceState::Loaded;
        ++page.loaded;
    } else {
        page.states[at] = SliceState::Missing;
        page.failedAt[at] = emscripten_get_now();
    }
    // The text waiting for it is drawn now, not when something else next moves.
    WakeFrameLoop();
}
