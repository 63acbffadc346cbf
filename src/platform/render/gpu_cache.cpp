#include "platform/render/gpu_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/render/gl_vertex_layout.h"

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
    if (!m || m->indices.empty() || m->positions.empty()) return nullptr;
    auto it = findFresh(
        m_meshes, m, [](MeshEntry& e) { release(e); }, [](const MeshEntry&) { return false; });
    if (it == m_meshes.end()) {
        it = addEntry(m_meshes, m, [](MeshEntry& e) {
            glGenVertexArrays(1, &e.vao);
            glGenBuffers(1, &e.vbo);
            glGenBuffers(1, &e.ibo);
        });
    }
    if (it->second.version != m->version) upload(it->second, *m);
    return &it->second;
}

void GpuCache::upload(MeshEntry& e, const Mesh& m) {
    constexpr int kFloats = 12;  // position 3, normal 3, uv 2, colour 4
    const std::size_t n = m.positions.size();
    std::vector<float> data(n * kFloats);
    glm::vec3 lo(1e30f);
    glm::vec3 hi(-1e30f);
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &data[i * kFloats];
        const glm::vec3 p = m.positions[i];
        const glm::vec3 nr = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
        const glm::vec2 uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0);
        const glm::vec4 c = i < m.colors.size() ? m.colors[i] : glm::vec4(1);
        const float all[kFloats] = {p.x, p.y, p.z, nr.x, nr.y, nr.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::memcpy(v, all, sizeof(all));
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
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
    interleavedFloats({3, 3, 2, 4});
    glBindVertexArray(0);
    e.indexCount = static_cast<GLsizei>(idx.size());
    e.version = m.version;
}

GLuint GpuCache::texture(const std::shared_ptr<Texture>& t) {
    if (!t) return m_white;
    auto it = findFresh(
        m_textures, t, [](TextureEntry& e) { release(e); }, [](const TextureEntry&) { return false; });
    if (it == m_textures.end()) {
        // A target texture not drawn yet has no pixels: show white rather than nothing.
        if (t->rgba.empty() || t->width <= 0 || t->height <= 0) return m_white;
        it = addEntry(m_textures, t, [](TextureEntry& e) { glGenTextures(1, &e.texture); });
    }
    TextureEntry& e = it->second;
    if (!e.framebuffer && e.version != t->version) {
        upload(e, *t);
        // The GPU holds the picture now; a second copy in memory would only wait for an edit,
        // and an edit repaints the whole picture anyway.
        if (!t->keepPixels) std::vector<std::uint8_t>().swap(t->rgba);
    }
    return e.texture;
}

void GpuCache::upload(TextureEntry& e, const Texture& t) {
    e.version = t.version;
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
        glBindTexture(GL_TEXTURE_2D, e.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, e.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, e.depth);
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
