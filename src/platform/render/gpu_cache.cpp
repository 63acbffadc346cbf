#include "platform/render/gpu_cache.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/render/gl_target.h"

namespace gd {

namespace {

// The entry for `source`, or end() when there is none. A freed source's address can be reused
// by a new one: the weak pointer tells them apart, and an entry of another source (or one
// `unfit` refuses) is released and dropped.
template <class Map, class Source, class Release, class Unfit>
typename Map::iterator findFresh(Map& map, const std::shared_ptr<Source>& source, Release release,
                                 Unfit unfit) {
    auto it = map.find(source.get());
    if (it != map.end() && (it->second.source.lock() != source || unfit(it->second))) {
        release(it->second);
        map.erase(it);
        it = map.end();
    }
    return it;
}

// Adds the entry for `source`, its GL names made by `make`.
template <class Map, class Source, class Make>
typename Map::iterator addEntry(Map& map, const std::shared_ptr<Source>& source, Make make) {
    typename Map::mapped_type e;
    e.source = source;
    make(e);
    return map.emplace(source.get(), e).first;
}

// Frees what the GPU copy now holds (swapped out: clear keeps the capacity).
void freeData(Mesh& m) {
    std::vector<glm::vec3>().swap(m.positions);
    std::vector<glm::vec3>().swap(m.normals);
    std::vector<glm::vec2>().swap(m.uvs);
    std::vector<glm::vec4>().swap(m.colors);
    std::vector<std::uint32_t>().swap(m.indices);
}

template <class Map, class Release>
void dropExpired(Map& map, Release release) {
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.source.expired()) {
            release(it->second);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

GpuCache::GpuCache() {
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() {
    for (auto& [k, e] : m_meshes) release(e);
    for (auto& [k, e] : m_textures) release(e);
    glDeleteTextures(1, &m_white);
}

void GpuCache::release(MeshEntry& e) {
    glDeleteVertexArrays(1, &e.vao);
    glDeleteBuffers(1, &e.vbo);
    glDeleteBuffers(1, &e.ibo);
}

void GpuCache::release(TextureEntry& e) {
    glDeleteTextures(1, &e.texture);
    if (e.framebuffer) glDeleteFramebuffers(1, &e.framebuffer);
    if (e.depth) glDeleteRenderbuffers(1, &e.depth);
}

const GpuCache::MeshEntry* GpuCache::mesh(const std::shared_ptr<Mesh>& m) {
    if (!m) return nullptr;
    auto it = findFresh(
        m_meshes, m, [](MeshEntry& e) { release(e); }, [](const MeshEntry&) { return false; });
    // The upload may have freed the mesh's own data: the GPU copy stands for it until an edit.
    if (it != m_meshes.end() && it->second.version == m->version) return &it->second;
    if (m->indices.empty() || m->positions.empty()) return nullptr;
    if (it == m_meshes.end()) {
        it = addEntry(m_meshes, m, [](MeshEntry& e) {
            glGenVertexArrays(1, &e.vao);
            glGenBuffers(1, &e.vbo);
            glGenBuffers(1, &e.ibo);
        });
    }
    upload(it->second, *m);
    if (!m->keepData) freeData(*m);
    return &it->second;
}

namespace {

// One vertex as the GPU keeps it. A software rasteriser keeps every buffer in the process's
// memory, so normals go as 16-bit and colours as 8-bit fixed point, both finer than the 8-bit
// picture they end up in; positions and texture coordinates stay floats (the map's texture
// coordinates run into the hundreds). 32 bytes instead of 48.
struct PackedVertex {
    float position[3];
    std::int16_t normal[4];  // the fourth is padding, which keeps the fetch one aligned load
    float uv[2];
    std::uint8_t color[4];
};
static_assert(sizeof(PackedVertex) == 32, "the attribute offsets below assume no padding");

constexpr float kSnorm16 = 32767.0f;
constexpr float kUnorm8 = 255.0f;

PackedVertex pack(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv, const glm::vec4& c) {
    PackedVertex v{};
    const glm::vec3 nq = glm::round(glm::clamp(n, -1.0f, 1.0f) * kSnorm16);
    const glm::vec4 cq = glm::round(glm::clamp(c, 0.0f, 1.0f) * kUnorm8);
    for (int k = 0; k < 3; ++k) {
        v.position[k] = p[k];
        v.normal[k] = static_cast<std::int16_t>(nq[k]);
    }
    v.uv[0] = uv.x;
    v.uv[1] = uv.y;
    for (int k = 0; k < 4; ++k) v.color[k] = static_cast<std::uint8_t>(cq[k]);
    return v;
}

// Points the bound vertex array's attributes (position, normal, uv, colour: the shaders' 0..3)
// at PackedVertex runs in the bound array buffer.
void packedLayout() {
    const GLsizei stride = sizeof(PackedVertex);
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(PackedVertex, position)));
    glVertexAttribPointer(1, 4, GL_SHORT, GL_TRUE, stride, at(offsetof(PackedVertex, normal)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(PackedVertex, uv)));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(PackedVertex, color)));
}

}  // namespace

void GpuCache::upload(MeshEntry& e, const Mesh& m) {
    const std::size_t n = m.positions.size();
    std::vector<PackedVertex> data(n);
    glm::vec3 lo(1e30f);
    glm::vec3 hi(-1e30f);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3 p = m.positions[i];
        data[i] = pack(p, i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0),
                       i < m.uvs.size() ? m.uvs[i] : glm::vec2(0),
                       i < m.colors.size() ? m.colors[i] : glm::vec4(1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    e.lo = lo;
    e.hi = hi;
    e.center = (lo + hi) * 0.5f;
    e.radius = glm::length(hi - lo) * 0.5f;
    // Indices past the vertex array would read out of bounds on some drivers; drop them.
    std::vector<std::uint32_t> idx;
    idx.reserve(m.indices.size());
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        if (m.indices[i] < n && m.indices[i + 1] < n && m.indices[i + 2] < n)
            idx.insert(idx.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
    glBindVertexArray(e.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(PackedVertex)), data.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
    packedLayout();
    glBindVertexArray(0);
    e.indexCount = static_cast<GLsizei>(idx.size());
    e.version = m.version;
}

GLuint GpuCache::texture(const std::shared_ptr<Texture>& t) {
    std::uint64_t stamp = 0;
    return texture(t, stamp);
}

GLuint GpuCache::texture(const std::shared_ptr<Texture>& t, std::uint64_t& stamp) {
    stamp = 0;
    if (!t) return m_white;
    auto it = findFresh(
        m_textures, t, [](TextureEntry& e) { release(e); }, [](const TextureEntry&) { return false; });
    const bool stale =
        it == m_textures.end() || (!it->second.framebuffer && it->second.version != t->version);
    if (stale && t->rgba.empty() && t->painter) t->painter(*t);
    if (it == m_textures.end()) {
        // A target texture not drawn yet has no pixels: show white rather than nothing.
        if (t->rgba.empty() || t->width <= 0 || t->height <= 0) return m_white;
        it = addEntry(m_textures, t, [](TextureEntry& e) { glGenTextures(1, &e.texture); });
    }
    TextureEntry& e = it->second;
    if (stale) {
        upload(e, *t);
        // The GPU holds the picture now; a second copy in memory would only wait for an edit,
        // and an edit repaints the whole picture anyway.
        if (!t->keepPixels) std::vector<std::uint8_t>().swap(t->rgba);
    }
    stamp = e.framebuffer ? ++m_stamps : e.stamp;
    return e.texture;
}

void GpuCache::upload(TextureEntry& e, const Texture& t) {
    e.version = t.version;
    e.stamp = ++m_stamps;
    if (t.rgba.size() < static_cast<std::size_t>(t.width) * t.height * 4) return;
    // Rows go up bottom first so that texture coordinate (0, 0) is the picture's bottom-left,
    // as it is for what a camera draws into a target texture.
    std::vector<std::uint8_t> flipped(t.rgba.size());
    const std::size_t row = static_cast<std::size_t>(t.width) * 4;
    for (int y = 0; y < t.height; ++y)
        std::memcpy(flipped.data() + row * y, t.rgba.data() + row * (t.height - 1 - y), row);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // Bilinear within the nearest mip level: trilinear doubles the texel reads on a software rasteriser.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    e.size = {t.width, t.height};
}

const GpuCache::TextureEntry& GpuCache::renderTarget(const std::shared_ptr<Texture>& t, glm::ivec2 size) {
    size = glm::max(size, glm::ivec2(1));
    // A picture texture that becomes a target starts again with a framebuffer.
    auto it = findFresh(
        m_textures, t, [](TextureEntry& e) { release(e); },
        [](const TextureEntry& e) { return !e.framebuffer; });
    if (it == m_textures.end()) {
        it = addEntry(m_textures, t, [](TextureEntry& e) {
            glGenTextures(1, &e.texture);
            glGenFramebuffers(1, &e.framebuffer);
            glGenRenderbuffers(1, &e.depth);
        });
    }
    TextureEntry& e = it->second;
    if (e.size != size) {
        sizeColorDepthTarget(e.framebuffer, e.texture, e.depth, size, GL_LINEAR);
        e.size = size;
        t->width = size.x;
        t->height = size.y;
    }
    return e;
}

bool GpuCache::hasTarget(const std::shared_ptr<Texture>& t, glm::ivec2 size) const {
    const auto it = m_textures.find(t.get());
    return it != m_textures.end() && it->second.source.lock() == t && it->second.framebuffer &&
           it->second.size == glm::max(size, glm::ivec2(1));
}

void GpuCache::collect() {
    dropExpired(m_meshes, [](MeshEntry& e) { release(e); });
    dropExpired(m_textures, [](TextureEntry& e) { release(e); });
}

}  // namespace gd
