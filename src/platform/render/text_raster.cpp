/*
 * Renders text through SDL_ttf into white textures, backed by two caches: finished pictures keyed
 * by size, style, alignment and text, and open fonts keyed by pixel size. render() looks for the
 * picture first and asks font() for a face only on a miss. Both stamp their entries with the frame
 * counter that endFrame() advances; pictures leave by age, fonts only when a new size needs room.
 */
#include "platform/render/text_raster.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <SDL.h>
#include <SDL_ttf.h>

namespace gd {

TextRaster::TextRaster(std::string fontPath) : m_path(std::move(fontPath)) {
    // Only tests that the file can be read. SDL_ttf is not started otherwise, and m_started stays
    // false so the destructor skips TTF_Quit.
    if (!std::ifstream(m_path)) {
        m_error =
            "the UI font '" + m_path +
            "' is missing: install fonts-dejavu-core or point GD_FONT_PATH (the setting) at a .ttf file";
        return;
    }
    if (TTF_Init() != 0)
        m_error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
    else
        m_started = true;
}

TextRaster::~TextRaster() {
    // Fonts have to be closed while the library is still running, so this comes before TTF_Quit.
    for (auto& [size, f] : m_fonts) TTF_CloseFont(f.font);
    if (m_started) TTF_Quit();
}

TTF_Font* TextRaster::font(int pixelSize) {
    auto it = m_fonts.find(pixelSize);
    if (it != m_fonts.end()) {
        it->second.lastUsed = m_frame;
        return it->second.font;
    }
    // The size used longest ago makes room: a frame renders new text at a few sizes only (the
    // labels that change), and reopening a size costs well under a millisecond.
    if (m_fonts.size() >= kOpenFonts) {
        auto oldest = std::min_element(m_fonts.begin(), m_fonts.end(), [](const auto& a, const auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        TTF_CloseFont(oldest->second.font);
        m_fonts.erase(oldest);
    }
    TTF_Font* f = TTF_OpenFont(m_path.c_str(), pixelSize);
    if (!f) {
        // Setting m_error turns ok() false, so every later render() returns null, even for cached
        // text.
        m_error = "cannot open the UI font '" + m_path + "': " + TTF_GetError();
        return nullptr;
    }
    m_fonts[pixelSize] = OpenFont{f, m_frame};
    return f;
}

std::shared_ptr<Texture> TextRaster::render(const std::string& text, int pixelSize, bool bold,
                                            TextBlockAlign align) {
    if (text.empty() || !ok()) return nullptr;
    // Clamped before the key is built, so sizes 1 and 4 share one picture and one open font.
    pixelSize = std::clamp(pixelSize, 4, 512);
    // Bold, centred "Go" at size 18 gives "18b1Go"; the letter ends the size's digits, so
    // different requests cannot share a key.
    std::string key =
        std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(static_cast<int>(align)) + text;
    auto it = m_cache.find(key);
    if (it != m_cache.end()) {
        it->second.lastUsed = m_frame;
        return it->second.texture;
    }
    TTF_Font* f = font(pixelSize);
    if (!f) return nullptr;
    // Style and alignment are state of the shared font, so they are set again before each
    // rendering.
    TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    TTF_SetFontWrappedAlign(f, align == TextBlockAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == TextBlockAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                : TTF_WRAPPED_ALIGN_CENTER);
    // Wrap length 0 breaks lines only at '\n'.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!s) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    auto t = std::make_shared<Texture>();
    t->width = rgba->w;
    t->height = rgba->h;
    t->repeat = false;
    t->rgba.resize(static_cast<std::size_t>(t->width) * t->height * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may exceed width * 4, while the texture's rows
    // are packed.
    for (int y = 0; y < t->height; ++y)
        std::memcpy(
            t->rgba.data() + static_cast<std::size_t>(y) * t->width * 4,
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
            static_cast<std::size_t>(t->width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    m_cache[key] = Entry{t, m_frame};
    return t;
}

void TextRaster::endFrame(int maxAge) {
    ++m_frame;
    // With maxAge 30, a picture last used in frame 100 survives frame 130 and goes at 131.
    std::erase_if(m_cache, [&](const auto& kv) { return m_frame - kv.second.lastUsed > maxAge; });
}

}  // namespace gd
