#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/render_types.h"

namespace gd {

/// GPU copies of meshes and textures, keyed by the scene object they copy. An entry is
/// refreshed when its source's `version` changes and freed once the source is gone.
class GpuCache {
  public:
    /// A mesh on the GPU with the bounds frustum culling and light choice use.
    struct MeshEntry {
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ibo = 0;
        std::uint64_t version = 0;
        GLsizei indexCount = 0;
        glm::vec3 center{0.0f};
        float radius = 0.0f;
        glm::vec3 lo{0.0f};  ///< the box around the vertices, in the mesh's own axes
        glm::vec3 hi{0.0f};
        std::weak_ptr<Mesh> source;
    };
    /// A texture on the GPU; a camera target also has a framebuffer with a depth buffer.
    struct TextureEntry {
        GLuint texture = 0;
        GLuint framebuffer = 0;
        GLuint depth = 0;
        std::uint64_t version = 0;
        std::uint64_t stamp = 0;  ///< which upload of the cache the pixels come from
        glm::ivec2 size{0};
        std::weak_ptr<Texture> source;
    };

    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    /// The mesh's GPU copy, uploaded or refreshed as needed; null for an empty mesh. The upload
    /// frees the mesh's vertices and indices unless it keeps them (`Mesh::keepData`).
    const MeshEntry* mesh(const std::shared_ptr<Mesh>& m);
    /// The texture's GL name, uploaded (painted first, if it has a painter) or refreshed as
    /// needed; a 1×1 white one for null.
    GLuint texture(const std::shared_ptr<Texture>& t);
    /// The same, and in `stamp` a number that changes whenever the pixels behind the name may
    /// have: a new one at each upload, and at every call for a camera's target, which a camera
    /// may have drawn into since (0 for the white texture). GL names are reused; stamps are not.
    GLuint texture(const std::shared_ptr<Texture>& t, std::uint64_t& stamp);
    /// The framebuffer a camera draws into for its target texture, (re)made at `size`.
    const TextureEntry& renderTarget(const std::shared_ptr<Texture>& t, glm::ivec2 size);
    /// Whether `t` is a camera's target that already holds a picture of `size`.
    bool hasTarget(const std::shared_ptr<Texture>& t, glm::ivec2 size) const;
    /// Frees the copies whose source is gone (once a frame).
    void collect();
    /// Entries held right now, for tests.
    std::size_t meshCount() const { return m_meshes.size(); }
    std::size_t textureCount() const { return m_textures.size(); }

  private:
    void upload(MeshEntry& e, const Mesh& m);
    void upload(TextureEntry& e, const Texture& t);
    static void release(MeshEntry& e);
    static void release(TextureEntry& e);
    std::unordered_map<const Mesh*, MeshEntry> m_meshes;
    std::unordered_map<const Texture*, TextureEntry> m_textures;
    GLuint m_white = 0;
    std::uint64_t m_stamps = 0;
};

}  // namespace gd
