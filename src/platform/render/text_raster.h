#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/render/render_types.h"

typedef struct _TTF_Font TTF_Font;

namespace gd {

/// Placement of lines within a text block.
enum class TextBlockAlign { Left, Center, Right };

/// Turns text into white-on-transparent pictures with SDL2_ttf (tinted when drawn), caching
/// each picture until it has gone unused for a while.
class TextRaster {
  public:
    /// Frames a picture stays cached unused: a label that changes every frame (the speed)
    /// leaves one picture a frame behind it.
    static constexpr int kPictureFrames = 30;
    /// Font sizes kept open at once: each open size costs about 200 kB (FreeType's and
    /// HarfBuzz's copies of the face, the glyph cache), and a window shows some 25 sizes.
    static constexpr std::size_t kOpenFonts = 6;

  public:
    /// Opens nothing yet; a missing font file is reported by `ok()` and `error()`.
    explicit TextRaster(std::string fontPath);
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    /// Whether the font could be opened.
    bool ok() const { return m_error.empty(); }
    /// Why it could not, in plain words.
    const std::string& error() const { return m_error; }
    /// The picture of `text` at `pixelSize` (null for empty text or without a font). Lines split on '\n'.
    std::shared_ptr<Texture> render(const std::string& text, int pixelSize, bool bold, TextBlockAlign align);
    /// Forgets pictures unused for `maxAge` calls of this (once a frame).
    void endFrame(int maxAge = kPictureFrames);
    /// Pictures held right now.
    std::size_t cached() const { return m_cache.size(); }
    /// Font sizes open right now.
    std::size_t openFonts() const { return m_fonts.size(); }

  private:
    TTF_Font* font(int pixelSize);
    struct Entry {
        std::shared_ptr<Texture> texture;
        std::int64_t lastUsed = 0;
    };
    struct OpenFont {
        TTF_Font* font = nullptr;
        std::int64_t lastUsed = 0;
    };
    std::string m_path;
    std::string m_error;
    bool m_started = false;
    std::map<int, OpenFont> m_fonts;
    std::map<std::string, Entry> m_cache;
    std::int64_t m_frame = 0;
};

}  // namespace gd
