#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/gl_program.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/text_raster.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/ui_layout.h"

namespace gd {

/// Draws laid-out canvases and immediate-mode commands over the 3D picture.
class UiRenderer {
  public:
    /// Needs a current context; `programs` (may be null) keeps its linked shader between runs.
    UiRenderer(GpuCache& cache, TextRaster& text, bool gles, ProgramCache* programs = nullptr);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Whether its shader built.
    bool ok() const { return m_program->ok(); }
    /// Why not.
    const std::string& error() const { return m_program->error(); }
    /// Draws every element of the layout; `pictures` resolves `Image::picture` (may be null).
    void draw(const UiLayout& layout, const UiPictures* pictures, double time);

    // The same in three steps, for a frame whose 3D picture goes through a full-window pass that
    // can lay a picture of the UI over it: most of a HUD looks the same frame after frame, and
    // blending it anew every frame costs a software rasteriser about what that pass costs.
    /// Lays out the layout's boxes for this frame and sorts its elements: one that has looked the
    /// same for `kSettleFrames` frames (longer for one that keeps changing) is settled, unless it
    /// lies over one that is not.
    void prepare(const UiLayout& layout, const UiPictures* pictures, double time);
    /// Draws the settled elements into `framebuffer` (the window's size, cleared to transparent,
    /// colours premultiplied by their coverage), only when they differ from what it holds; false
    /// when nothing is settled, and the layer should not be used.
    bool drawSettled(GLuint framebuffer);
    /// Where the layer holds something and where it is transparent, in rows of rectangles that
    /// together tile the window (x, y, width, height in pixels from the bottom-left).
    struct Cover {
        std::vector<glm::ivec4> covered;
        std::vector<glm::ivec4> clear;
    };
    const Cover& layerCover() const { return m_layerCover; }
    /// Draws over the bound framebuffer what the layer does not hold (everything without one).
    void drawLive();
    /// How many times the layer was redrawn.
    int layerRedraws() const { return m_layerRedraws; }
    /// Frames an element must look the same before it goes into the layer: a second, so a
    /// pressed button or a blinking caret stays live instead of redrawing the layer.
    static constexpr int kSettleFrames = 60;

    /// Draws immediate-mode commands on a window of `window` pixels.
    void draw(const std::vector<ImmediateGui::Command>& commands, glm::ivec2 window);
    /// Quads drawn last frame.
    int quads() const { return m_quads; }

  private:
    void begin(glm::ivec2 window);
    /// Draws every quad of the frame.
    void end();
    /// The quads of every element of the layout, one piece an element.
    void collect(const UiLayout& layout, const UiPictures* pictures, double time);
    /// `pixelExact`: the texture is the box's size on whole pixels (text), read without filtering.
    void quad(const UiBox& box, GLuint texture, std::uint64_t stamp, const glm::vec4& color, float radius,
              bool pixelExact = false);

    void text(const UiBox& box, const std::string& s, float pixelSize, bool bold, TextAlign align,
              const glm::vec4& color, float padding);
    // What draw() shows for each kind of widget on an element.
    void image(const UiBox& box, const Image& img, const Button* button, const UiPictures* pictures);
    void inputField(const UiBox& box, const InputField& f, double time);
    void dropdown(const UiBox& box, const Dropdown& d);
    void dropdownList(const UiBox& box, const Dropdown& d);

    // Boxes of one pass in drawing order; consecutive ones on the same texture share a draw.
    struct Batch {
        GLuint texture;
        GLuint sampler;
        GLint first;
        GLsizei count;
    };
    struct QuadLook {
        GLuint texture;
        GLuint sampler;
        std::uint64_t stamp;  // the texture's pixels (GpuCache::texture)
    };
    // One element's quads this frame, what they look like and the screen box around them.
    struct Piece {
        const void* key;
        int first;
        int count;
        std::uint64_t look;
        glm::vec2 lo;
        glm::vec2 hi;
        bool settled;
    };
    // How long an element has looked the same.
    struct History {
        std::uint64_t look = 0;
        std::uint64_t lastFrame = 0;
        int sameFrames = 0;
        int settleFrames = kSettleFrames;
    };

    /// Adds quad `quad` to the batches, in one draw with the last one when it shares its look.
    void addBatch(std::vector<Batch>& batches, int quad) const;
    /// The same for each of an element's quads.
    void addPiece(std::vector<Batch>& batches, const Piece& piece) const;
    /// Sets up the pass, uploads the frame's quads (once a frame) and draws `batches`.
    void drawBatches(const std::vector<Batch>& batches);
    /// Whether each element's quads look as they did last frame, and which go into the layer.
    void settle();
    /// Finds the parts of the layer just drawn into `framebuffer` that hold anything.
    void findCovered(GLuint framebuffer);
    /// What the piece's quads look like, and the screen box around them.
    void measure(Piece& p) const;
    /// Starts and ends the quads of one element.
    void beginPiece(const void* key);
    void endPiece();

    GpuCache& m_cache;
    TextRaster& m_text;
    std::unique_ptr<GlProgram> m_program;
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    GLuint m_samplers[2] = {};  // filtered pictures, text read texel for pixel
    glm::ivec2 m_window{1};
    int m_quads = 0;
    std::vector<float> m_vertices;
    std::vector<QuadLook> m_looks;  // one per quad
    std::vector<Piece> m_pieces;
    std::unordered_map<const void*, History> m_history;
    std::uint64_t m_frame = 0;
    glm::ivec2 m_settledWindow{0};  // the window the history was kept for
    std::uint64_t m_layerLook = 0;  // what the layer holds: the settled elements' looks, combined
    Cover m_layerCover;
    bool m_uploaded = false;
    bool m_layered = false;  // the layer holds this frame's settled elements
    int m_layerRedraws = 0;
};

}  // namespace gd
