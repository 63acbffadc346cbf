#include "platform/ui/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_vertex_layout.h"

namespace gd {

namespace {

// An empty field's placeholder: the field's own ink, half faded, so it reads as a hint.
constexpr glm::vec4 kPlaceholderFade{1.0f, 1.0f, 1.0f, 0.55f};
// Text in fields and dropdowns, as shares of the box's height: size and the gap from its edge.
constexpr float kFieldTextShare = 0.55f;
constexpr float kDropdownTextShare = 0.5f;
constexpr float kDropdownArrowShare = 0.8f;
constexpr float kTextInset = 0.4f;
// The caret blinks: on for the first half of each period (seconds).
constexpr double kCaretPeriod = 1.0;
constexpr glm::vec4 kDropdownInk{0.1f, 0.1f, 0.1f, 1.0f};
constexpr glm::vec4 kDropdownDisabledInk{0.45f, 0.45f, 0.45f, 1.0f};
constexpr glm::vec4 kDropdownRow{0.96f, 0.96f, 0.96f, 1.0f};
constexpr glm::vec4 kDropdownChosenRow{1.0f, 0.85f, 0.3f, 1.0f};
constexpr const char* kDropdownArrow = "\xE2\x96\xBC";  // U+25BC, a down-pointing triangle

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aHalfSizeRadius;
uniform vec2 uWindow;
out vec2 vUv;
out vec2 vLocal;
flat out vec4 vColor;
flat out vec3 vHalfSizeRadius;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vColor = aColor;
    vHalfSizeRadius = aHalfSizeRadius;
    gl_Position = vec4(aPosition / uWindow * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Rounded or not, a box is cut by its distance to the edge: square boxes come out whole where they
// lie on whole pixels, rotated ones get soft edges, and no draw needs a branch of its own.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec2 vLocal;
flat in vec4 vColor;
flat in vec3 vHalfSizeRadius;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uTexture, vUv);
    float r = vHalfSizeRadius.z;
    vec2 q = abs(vLocal) - (vHalfSizeRadius.xy - vec2(r));
    float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
    fragColor = c;
}
)";

// Floats per vertex: position, texture coordinate, position from the box's centre, colour, the
// box's half size and corner radius.
constexpr int kVertexFloats = 2 + 2 + 2 + 4 + 3;
constexpr int kQuadVertices = 6;

TextBlockAlign blockAlign(TextAlign a) {
    return a == TextAlign::Left    ? TextBlockAlign::Left
           : a == TextAlign::Right ? TextBlockAlign::Right
                                   : TextBlockAlign::Center;
}

}  // namespace

UiRenderer::UiRenderer(GpuCache& cache, TextRaster& text, bool gles, ProgramCache* programs)
    : m_cache(cache), m_text(text) {
    m_program = std::make_unique<GlProgram>(kUiVertex, kUiFragment, gles, std::string{}, programs);
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    interleavedFloats({2, 2, 2, 4, 3});
    glBindVertexArray(0);
    // The UI's own sampling, whatever the texture asks of the 3D view: pictures drawn near their
    // size need no mip levels, and text lies texel on pixel. On a software rasteriser a mipmapped
    // read costs several plain ones.
    glGenSamplers(2, m_samplers);
    const GLint filters[2] = {GL_LINEAR, GL_NEAREST};
    for (int i = 0; i < 2; ++i) {
        glSamplerParameteri(m_samplers[i], GL_TEXTURE_MIN_FILTER, filters[i]);
        glSamplerParameteri(m_samplers[i], GL_TEXTURE_MAG_FILTER, filters[i]);
        glSamplerParameteri(m_samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(m_samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

UiRenderer::~UiRenderer() {
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
    glDeleteSamplers(2, m_samplers);
}

void UiRenderer::begin(glm::ivec2 window) {
    m_window = glm::max(window, glm::ivec2(1));
    m_vertices.clear();
    m_batches.clear();
}

void UiRenderer::end() {
    if (m_batches.empty()) return;
    glViewport(0, 0, m_window.x, m_window.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_program->use();
    glUniform2f(m_program->uniform("uWindow"), static_cast<float>(m_window.x),
                static_cast<float>(m_window.y));
    glUniform1i(m_program->uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // One upload for the whole pass: a software rasteriser pays for every buffer write and every
    // draw, and consecutive boxes on one texture (panels, buttons) go out as a single draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(float)),
                 m_vertices.data(), GL_STREAM_DRAW);
    for (const Batch& b : m_batches) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glBindSampler(0, b.sampler);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    glBindSampler(0, 0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void UiRenderer::quad(const UiBox& box, GLuint texture, const glm::vec4& color, float radius,
                      bool pixelExact) {
    const glm::vec2 half = box.size() * 0.5f;
    const glm::vec2 centre = (box.min + box.max) * 0.5f;
    const float a = glm::radians(box.rotation);
    const float ca = std::cos(a);
    const float sa = std::sin(a);
    const float r = std::min(radius, std::min(half.x, half.y));
    auto corner = [&](float x, float y, float u, float v) {
        glm::vec2 p(x, y);
        const glm::vec2 d = p - box.pivot;
        p = box.pivot + glm::vec2(d.x * ca - d.y * sa, d.x * sa + d.y * ca);
        const glm::vec2 local = glm::vec2(x, y) - centre;
        const float vertex[kVertexFloats] = {p.x,     p.y,     u,       v,      local.x, local.y, color.r,
                                             color.g, color.b, color.a, half.x, half.y,  r};
        m_vertices.insert(m_vertices.end(), vertex, vertex + kVertexFloats);
    };
    const auto first = static_cast<GLint>(m_vertices.size() / kVertexFloats);
    corner(box.min.x, box.min.y, 0, 0);
    corner(box.min.x, box.max.y, 0, 1);
    corner(box.max.x, box.max.y, 1, 1);
    corner(box.min.x, box.min.y, 0, 0);
    corner(box.max.x, box.max.y, 1, 1);
    corner(box.max.x, box.min.y, 1, 0);
    // Only a box that stands straight keeps its texels on whole pixels.
    const GLuint sampler = m_samplers[pixelExact && box.rotation == 0.0f ? 1 : 0];
    if (!m_batches.empty() && m_batches.back().texture == texture && m_batches.back().sampler == sampler)
        m_batches.back().count += kQuadVertices;
    else
        m_batches.push_back({texture, sampler, first, kQuadVertices});
    ++m_quads;
}

void UiRenderer::text(const UiBox& box, const std::string& s, float pixelSize, bool bold, TextAlign align,
                      const glm::vec4& color, float padding) {
    auto tex = m_text.render(s, static_cast<int>(std::lround(pixelSize)), bold, blockAlign(align));
    if (!tex) return;
    const glm::vec2 size(static_cast<float>(tex->width), static_cast<float>(tex->height));
    UiBox t = box;
    const float left = box.min.x + padding;
    const float right = box.max.x - padding;
    const float x = align == TextAlign::Left    ? left
                    : align == TextAlign::Right ? right - size.x
                                                : (box.min.x + box.max.x - size.x) * 0.5f;
    // Whole pixels keep glyphs crisp.
    t.min = glm::floor(glm::vec2(x, (box.min.y + box.max.y - size.y) * 0.5f));
    t.max = t.min + size;
    quad(t, m_cache.texture(tex), color, 0.0f, true);
}

void UiRenderer::draw(const UiLayout& layout, const UiPictures* pictures, double time) {
    m_quads = 0;
    begin(layout.window());
    for (const UiElement& e : layout.elements()) {
        const GameObject& o = *e.object;
        if (const Image* img = o.getComponent<Image>(); img && img->isActiveAndEnabled())
            image(e.box, *img, o.getComponent<Button>(), pictures);
        if (const Label* l = o.getComponent<Label>(); l && l->isActiveAndEnabled())
            text(e.box, l->text, l->fontSize * e.box.scale, l->bold, l->align, l->color, 0.0f);
        if (const InputField* f = o.getComponent<InputField>(); f && f->isActiveAndEnabled())
            inputField(e.box, *f, time);
        if (const Dropdown* d = o.getComponent<Dropdown>();
            d && d->isActiveAndEnabled() && !d->options.empty())
            dropdown(e.box, *d);
    }
    // An open dropdown's list goes over everything else.
    for (const UiElement& e : layout.elements()) {
        const Dropdown* d = e.object->getComponent<Dropdown>();
        if (d && d->expanded && d->isActiveAndEnabled()) dropdownList(e.box, *d);
    }
    end();
}

void UiRenderer::image(const UiBox& box, const Image& img, const Button* button, const UiPictures* pictures) {
    glm::vec4 tint = img.color;
    if (button && button->isActiveAndEnabled()) {
        tint *= !button->interactable ? button->disabledColor
                : button->pressed     ? button->pressedColor
                : button->selected    ? button->selectedColor
                                      : button->normalColor;
    }
    std::shared_ptr<Texture> picture = img.texture;
    if (!picture && !img.picture.empty() && pictures) picture = pictures->find(img.picture);
    quad(box, m_cache.texture(picture), tint, img.cornerRadius * box.scale);
}

void UiRenderer::inputField(const UiBox& box, const InputField& f, double time) {
    const float px = box.size().y * kFieldTextShare;
    const bool caretOn = f.focused && std::fmod(time, kCaretPeriod) < kCaretPeriod * 0.5;
    const std::string& shown = f.focused ? f.editing : f.text;
    if (shown.empty() && !f.focused)
        text(box, f.placeholder, px, false, TextAlign::Left, f.textColor * kPlaceholderFade, px * kTextInset);
    else
        text(box, shown + (caretOn ? "|" : ""), px, false, TextAlign::Left, f.textColor, px * kTextInset);
}

void UiRenderer::dropdown(const UiBox& box, const Dropdown& d) {
    const float px = box.size().y * kDropdownTextShare;
    const int v = std::clamp(d.value, 0, static_cast<int>(d.options.size()) - 1);
    const glm::vec4 ink = d.interactable ? kDropdownInk : kDropdownDisabledInk;
    text(box, d.options[static_cast<std::size_t>(v)], px, false, TextAlign::Left, ink, px * kTextInset);
    text(box, kDropdownArrow, px * kDropdownArrowShare, false, TextAlign::Right, ink, px * kTextInset);
}

void UiRenderer::dropdownList(const UiBox& box, const Dropdown& d) {
    const GLuint white = m_cache.texture(nullptr);
    const float px = box.size().y * kDropdownTextShare;
    for (int i = 0; i < static_cast<int>(d.options.size()); ++i) {
        const UiBox row = dropdownOption(box, i);
        quad(row, white, i == d.value ? kDropdownChosenRow : kDropdownRow, 0.0f);
        text(row, d.options[static_cast<std::size_t>(i)], px, false, TextAlign::Left, kDropdownInk,
             px * kTextInset);
    }
}

void UiRenderer::draw(const std::vector<ImmediateGui::Command>& commands, glm::ivec2 window) {
    if (commands.empty()) return;
    begin(window);
    const GLuint white = m_cache.texture(nullptr);
    for (const auto& c : commands) {
        UiBox b;
        // Immediate-mode rectangles are measured from the top-left.
        b.min = {c.rect.x, static_cast<float>(window.y) - c.rect.y - c.rect.w};
        b.max = b.min + glm::vec2(c.rect.z, c.rect.w);
        b.pivot = b.min;
        if (c.style.background.a > 0.0f) quad(b, white, c.style.background, 0.0f);
        if (!c.text.empty())
            text(b, c.text, c.style.fontSize, c.style.bold, c.style.align, c.style.color, 0.0f);
    }
    end();
}

}  // namespace gd
