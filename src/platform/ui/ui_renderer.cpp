#include "platform/ui/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/fnv.h"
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
// Boxes nearer than this (pixels) may share the pixels along their edges: both ways they count as
// lying over each other.
constexpr float kTouching = 1.0f;
// The grid (pixels) the layer's covered parts are found on.
constexpr int kLayerTile = 8;
// The longest an element that keeps changing waits before it goes into the layer again: 16 s.
constexpr int kLongestSettle = UiRenderer::kSettleFrames * 16;

// The tiles of a `grid` over a window, covered or not, as rectangles of pixels: runs of tiles
// along each row, where a run just like one in the row below grows that one, so that a box's
// tiles come out as one rectangle or a few (a rasteriser pays for each).
UiRenderer::Cover coverOf(const std::vector<bool>& covered, glm::ivec2 grid, glm::ivec2 window) {
    UiRenderer::Cover cover;
    struct Run {
        int x0, x1;
        bool on;
        std::size_t index;  // of its rectangle
    };
    std::vector<Run> below, here;
    for (int ty = 0; ty < grid.y; ++ty) {
        here.clear();
        const int bottom = ty * kLayerTile;
        const int top = std::min(bottom + kLayerTile, window.y);
        for (int tx = 0; tx < grid.x;) {
            const bool on = covered[static_cast<std::size_t>(ty) * grid.x + tx];
            int end = tx + 1;
            while (end < grid.x && covered[static_cast<std::size_t>(ty) * grid.x + end] == on) ++end;
            auto& rects = on ? cover.covered : cover.clear;
            const auto same = std::find_if(below.begin(), below.end(), [&](const Run& r) {
                return r.x0 == tx && r.x1 == end && r.on == on;
            });
            if (same != below.end()) {
                glm::ivec4& r = rects[same->index];
                r.w = top - r.y;
                here.push_back(*same);
            } else {
                const int x0 = tx * kLayerTile;
                const int x1 = std::min(end * kLayerTile, window.x);
                rects.emplace_back(x0, bottom, x1 - x0, top - bottom);
                here.push_back({tx, end, on, rects.size() - 1});
            }
            tx = end;
        }
        std::swap(below, here);
    }
    return cover;
}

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
    m_looks.clear();
    m_pieces.clear();
    m_uploaded = false;
    m_layered = false;
}

void UiRenderer::end() {
    std::vector<Batch> batches;
    for (int q = 0; q < static_cast<int>(m_looks.size()); ++q) addBatch(batches, q);
    drawBatches(batches);
}

void UiRenderer::addBatch(std::vector<Batch>& batches, int quad) const {
    const QuadLook& look = m_looks[static_cast<std::size_t>(quad)];
    const GLint first = quad * kQuadVertices;
    if (!batches.empty() && batches.back().texture == look.texture &&
        batches.back().sampler == look.sampler && batches.back().first + batches.back().count == first)
        batches.back().count += kQuadVertices;
    else
        batches.push_back({look.texture, look.sampler, first, kQuadVertices});
}

void UiRenderer::addPiece(std::vector<Batch>& batches, const Piece& piece) const {
    for (int q = piece.first; q < piece.first + piece.count; ++q) addBatch(batches, q);
}

void UiRenderer::drawBatches(const std::vector<Batch>& batches) {
    if (batches.empty()) return;
    glViewport(0, 0, m_window.x, m_window.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour over what is there; coverage adds up, so a layer cleared to transparent ends up
    // holding colours premultiplied by it, ready to lay over a picture.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_program->use();
    glUniform2f(m_program->uniform("uWindow"), static_cast<float>(m_window.x),
                static_cast<float>(m_window.y));
    glUniform1i(m_program->uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // One upload for the whole frame: a software rasteriser pays for every buffer write and every
    // draw, and consecutive boxes on one texture (panels, buttons) go out as a single draw.
    if (!m_uploaded) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(float)),
                     m_vertices.data(), GL_STREAM_DRAW);
        m_uploaded = true;
    }
    for (const Batch& b : batches) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glBindSampler(0, b.sampler);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    glBindSampler(0, 0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void UiRenderer::beginPiece(const void* key) {
    m_pieces.push_back(
        {key, static_cast<int>(m_looks.size()), 0, 0, glm::vec2(0.0f), glm::vec2(0.0f), false});
}

void UiRenderer::endPiece() {
    Piece& p = m_pieces.back();
    p.count = static_cast<int>(m_looks.size()) - p.first;
    if (p.count == 0) m_pieces.pop_back();
}

void UiRenderer::measure(Piece& p) const {
    const auto floats =
        m_vertices.begin() + static_cast<std::ptrdiff_t>(p.first) * kQuadVertices * kVertexFloats;
    const auto floatsEnd = floats + static_cast<std::ptrdiff_t>(p.count) * kQuadVertices * kVertexFloats;
    p.look = fnv1a(&*floats, static_cast<std::size_t>(floatsEnd - floats) * sizeof(float));
    p.lo = glm::vec2(std::numeric_limits<float>::max());
    p.hi = glm::vec2(std::numeric_limits<float>::lowest());
    for (auto f = floats; f != floatsEnd; f += kVertexFloats) {
        p.lo = glm::min(p.lo, glm::vec2(f[0], f[1]));
        p.hi = glm::max(p.hi, glm::vec2(f[0], f[1]));
    }
    for (int q = p.first; q < p.first + p.count; ++q) {
        const QuadLook& l = m_looks[static_cast<std::size_t>(q)];
        p.look = fnv1a(&l.texture, sizeof l.texture, p.look);
        p.look = fnv1a(&l.sampler, sizeof l.sampler, p.look);
        p.look = fnv1a(&l.stamp, sizeof l.stamp, p.look);
    }
}

void UiRenderer::settle() {
    ++m_frame;
    // A new window size moves every box once: that is not an element that keeps changing.
    if (m_window != m_settledWindow) {
        m_history.clear();
        m_settledWindow = m_window;
    }
    // Boxes of the elements drawn live so far: a settled one over them must be drawn after them.
    std::vector<const Piece*> live;
    for (Piece& p : m_pieces) {
        measure(p);
        History& h = m_history[p.key];
        const bool same = h.lastFrame + 1 == m_frame && h.look == p.look;
        // Each change of a settled element redraws the layer twice (without it, and with it once
        // it settles again): one that keeps changing (a speed readout) waits longer each time.
        if (!same && h.sameFrames >= h.settleFrames)
            h.settleFrames = std::min(h.settleFrames * 2, kLongestSettle);
        h.sameFrames = same ? h.sameFrames + 1 : 0;
        h.look = p.look;
        h.lastFrame = m_frame;
        p.settled =
            h.sameFrames >= h.settleFrames && std::none_of(live.begin(), live.end(), [&](const Piece* l) {
                return l->lo.x < p.hi.x + kTouching && p.lo.x < l->hi.x + kTouching &&
                       l->lo.y < p.hi.y + kTouching && p.lo.y < l->hi.y + kTouching;
            });
        if (!p.settled) live.push_back(&p);
    }
    // Elements gone from the layout are forgotten now and then.
    if (m_frame % kSettleFrames == 0)
        std::erase_if(m_history, [&](const auto& entry) { return entry.second.lastFrame != m_frame; });
}

void UiRenderer::prepare(const UiLayout& layout, const UiPictures* pictures, double time) {
    collect(layout, pictures, time);
    settle();
}

bool UiRenderer::drawSettled(GLuint framebuffer) {
    std::uint64_t look = fnv1a(&m_window, sizeof m_window);
    m_layered = false;
    for (const Piece& p : m_pieces)
        if (p.settled) {
            look = fnv1a(&p.look, sizeof p.look, look);
            m_layered = true;
        }
    if (!m_layered || look == m_layerLook) return m_layered;
    m_layerLook = look;
    ++m_layerRedraws;
    std::vector<Batch> batches;
    for (const Piece& p : m_pieces)
        if (p.settled) addPiece(batches, p);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, m_window.x, m_window.y);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawBatches(batches);
    findCovered(framebuffer);
    return true;
}

void UiRenderer::findCovered(GLuint framebuffer) {
    // The smoothing pass reads the layer only where it holds something: found once a redraw from
    // its own pixels, so the holes of a steering wheel, the gaps between buttons and the corners
    // of round dials are left out.
    // A row of tiles at a time: no second picture's worth of memory.
    const glm::ivec2 grid = (m_window + kLayerTile - 1) / kLayerTile;
    std::vector<bool> covered(static_cast<std::size_t>(grid.x) * grid.y, false);
    std::vector<std::uint8_t> band(static_cast<std::size_t>(m_window.x) * kLayerTile * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int ty = 0; ty < grid.y; ++ty) {
        const int rows = std::min(kLayerTile, m_window.y - ty * kLayerTile);
        glReadPixels(0, ty * kLayerTile, m_window.x, rows, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
        for (int i = 0; i < m_window.x * rows; ++i)
            if (band[static_cast<std::size_t>(i) * 4 + 3])
                covered[static_cast<std::size_t>(ty) * grid.x + (i % m_window.x) / kLayerTile] = true;
    }
    m_layerCover = coverOf(covered, grid, m_window);
}

void UiRenderer::drawLive() {
    std::vector<Batch> batches;
    for (const Piece& p : m_pieces)
        if (!m_layered || !p.settled) addPiece(batches, p);
    drawBatches(batches);
    m_layered = false;
}

void UiRenderer::quad(const UiBox& box, GLuint texture, std::uint64_t stamp, const glm::vec4& color,
                      float radius, bool pixelExact) {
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
    corner(box.min.x, box.min.y, 0, 0);
    corner(box.min.x, box.max.y, 0, 1);
    corner(box.max.x, box.max.y, 1, 1);
    corner(box.min.x, box.min.y, 0, 0);
    corner(box.max.x, box.max.y, 1, 1);
    corner(box.max.x, box.min.y, 1, 0);
    // Only a box that stands straight keeps its texels on whole pixels. A plain box reads the one
    // white texel: a filtered read of it would cost four for the same white.
    const bool plain = texture == m_cache.texture(nullptr);
    const GLuint sampler = m_samplers[plain || (pixelExact && box.rotation == 0.0f) ? 1 : 0];
    m_looks.push_back({texture, sampler, stamp});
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
    std::uint64_t stamp = 0;
    const GLuint name = m_cache.texture(tex, stamp);
    quad(t, name, stamp, color, 0.0f, true);
}

void UiRenderer::draw(const UiLayout& layout, const UiPictures* pictures, double time) {
    collect(layout, pictures, time);
    end();
}

void UiRenderer::collect(const UiLayout& layout, const UiPictures* pictures, double time) {
    m_quads = 0;
    begin(layout.window());
    for (const UiElement& e : layout.elements()) {
        const GameObject& o = *e.object;
        beginPiece(&o);
        if (const Image* img = o.getComponent<Image>(); img && img->isActiveAndEnabled())
            image(e.box, *img, o.getComponent<Button>(), pictures);
        if (const Label* l = o.getComponent<Label>(); l && l->isActiveAndEnabled())
            text(e.box, l->text, l->fontSize * e.box.scale, l->bold, l->align, l->color, 0.0f);
        if (const InputField* f = o.getComponent<InputField>(); f && f->isActiveAndEnabled())
            inputField(e.box, *f, time);
        if (const Dropdown* d = o.getComponent<Dropdown>();
            d && d->isActiveAndEnabled() && !d->options.empty())
            dropdown(e.box, *d);
        endPiece();
    }
    // An open dropdown's list goes over everything else.
    for (const UiElement& e : layout.elements()) {
        const Dropdown* d = e.object->getComponent<Dropdown>();
        if (!d || !d->expanded || !d->isActiveAndEnabled()) continue;
        beginPiece(d);
        dropdownList(e.box, *d);
        endPiece();
    }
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
    std::uint64_t stamp = 0;
    const GLuint name = m_cache.texture(picture, stamp);
    quad(box, name, stamp, tint, img.cornerRadius * box.scale);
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
        quad(row, white, 0, i == d.value ? kDropdownChosenRow : kDropdownRow, 0.0f);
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
        if (c.style.background.a > 0.0f) quad(b, white, 0, c.style.background, 0.0f);
        if (!c.text.empty())
            text(b, c.text, c.style.fontSize, c.style.bold, c.style.align, c.style.color, 0.0f);
    }
    end();
}

}  // namespace gd
