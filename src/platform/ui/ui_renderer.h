#pragma once

#include <memory>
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
    /// Draws immediate-mode commands on a window of `window` pixels.
    void draw(const std::vector<ImmediateGui::Command>& commands, glm::ivec2 window);
    /// Quads drawn last frame.
    int quads() const { return m_quads; }

  private:
    void begin(glm::ivec2 window);
    void end();
    /// `pixelExact`: the texture is the box's size on whole pixels (text), read without filtering.
    void quad(const UiBox& box, GLuint texture, const glm::vec4& color, float radius,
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

    GpuCache& m_cache;
    TextRaster& m_text;
    std::unique_ptr<GlProgram> m_program;
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    GLuint m_samplers[2] = {};  // filtered pictures, text read texel for pixel
    glm::ivec2 m_window{1};
    int m_quads = 0;
    std::vector<float> m_vertices;
    std::vector<Batch> m_batches;
};

}  // namespace gd
