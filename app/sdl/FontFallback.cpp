#include "app/sdl/FontFallback.hpp"

#include <fontconfig/fontconfig.h>

namespace zeroin::sdl {

FontFallback::FontFallback() : ready(FcInit() == FcTrue) {}

FontFallback::~FontFallback() {
    // The process has one front end at a time, and nothing else here uses the font configuration.
    if (ready) {
        FcFini();
    }
}

std::optional<FontFallback::Face> FontFallback::For(char32_t character) {
    if (auto known = found.find(character); known != found.end()) {
        return known->second;
    }
    std::optional<Face> face;
    if (ready) {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, static_cast<FcChar32>(character));
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // The best match may still lack the character: the sorted list is walked until one has it.
        if (FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
            for (int i = 0; i < fonts->nfont && !face; ++i) {
                FcCharSet* has = nullptr;
                FcChar8* file = nullptr;
                int index = 0;
                if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch &&
                    FcCharSetHasChar(has, static_cast<FcChar32>(character)) == FcTrue &&
                    FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
                    FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
                    face = Face{reinterpret_cast<const char*>(file), index};
                }
            }
            FcFontSetDestroy(fonts);
        }
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
    }
    found.emplace(character, face);
    return face;
}

} // namespace zeroin::sdl
