#include "app/sdl/FontFallback.hpp"

#include <fontconfig/fontconfig.h>
#include <utility>

namespace zeroin::sdl {

// If this fails, For finds no font for any character, and the destructor has nothing to shut down.
FontFallback::FontFallback() : ready(FcInit() == FcTrue) {}

FontFallback::~FontFallback() {
    // The process has one front end at a time, and nothing else here uses the font configuration.
    if (ready) {
        FcFini();
    }
}

std::uint64_t FontFallback::Generation() const {
    // The installed fonts are those of the start.
    return 0;
}

std::vector<std::filesystem::path> FontFallback::MainFontCandidates(bool bold) {
    std::vector<std::filesystem::path> files;
    // A configuration of its own: asked before the renderer's fallback starts the shared one.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return files;
    }
    // The 62 characters a main font must have: a font that lacks even one of them is passed over.
    FcCharSet* latin = FcCharSetCreate();
    for (const auto& [first, last] : {std::pair<FcChar32, FcChar32>{'0', '9'}, {'A', 'Z'}, {'a', 'z'}}) {
        for (FcChar32 c = first; c <= last; ++c) {
            FcCharSetAddChar(latin, c);
        }
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the sort: they add the system's font rules and then the
    // defaults for what is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result)) {
        // The few best are enough: past them the list runs on through every font installed.
        constexpr std::size_t enough = 4;
        for (int i = 0; i < fonts->nfont && files.size() < enough; ++i) {
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            FcBool scalable = FcFalse;
            if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch &&
                FcCharSetIsSubset(latin, has) == FcTrue &&
                FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch &&
                scalable == FcTrue &&
                FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
                // The string belongs to the font's pattern, so the path copies it before the set
                // is destroyed.
                files.emplace_back(reinterpret_cast<const char*>(file));
            }
        }
        FcFontSetDestroy(fonts);
    }
    FcPatternDestroy(pattern);
    FcCharSetDestroy(latin);
    FcConfigDestroy(config);
    return files;
}

std::optional<FontFallback::Face> FontFallback::For(char32_t character) {
    // A stored empty answer counts as known too, so a character that no font has is searched for
    // just once.
    if (auto known = found.find(character); known != found.end()) {
        return known->second;
    }
    std::optional<Face> face;
    if (ready) {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, static_cast<FcChar32>(character));
        // The pattern holds its own reference to the set, so the one made here is still released
        // below.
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
                    // One file can hold several faces, and the index tells which one matched; it
                    // stays 0 if the pattern has none.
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
