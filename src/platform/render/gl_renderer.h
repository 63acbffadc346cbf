#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/gl_env_map.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_shadow_map.h"
#include "platform/render/gl_shadows.h"
#include "platform/render/gl_sky.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/program_cache.h"
#include "platform/render/render_quality.h"
#include "platform/render/render_types.h"

namespace gd {

class Scene;
class TextRaster;
class TextMesh;

/// What the last frame cost, for the developer overlay and benchmarks.
struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    std::size_t triangles = 0;
    int culled = 0;          ///< renderers outside a camera's view
    int labelMaterials = 0;  ///< text label materials built (new or changed labels only)
};

/// How many point and spot lights shade one draw: the nearest that reach it.
inline constexpr int kMaxLightsPerDraw = 8;

/// Renderers with a bounding radius above this (metres) that ask for it take lamp light per pixel.
inline constexpr float kPixelLightRadius = 3.0f;

/// Sun, ambient and sky of a frame after the day-night rules (night is dark).
struct Lighting {
    glm::vec3 sunDirection{0.0f, -1.0f, 0.0f};  ///< where the sunlight travels
    glm::vec3 sunColor{0.0f};
    glm::vec3 ambient{0.3f};
    /// The sun and the ambient light in linear units: colours made linear, then scaled by the
    /// intensity and the day's shares, which are amounts of light.
    glm::vec3 sunLight{0.0f};
    glm::vec3 ambientLight{0.07f};
    glm::vec3 sky{0.45f, 0.6f, 0.85f};
    glm::vec3 fogColor{0.7f};
    float fogDensity = 0.0f;
    bool hasEnvironment = false;
};

/// Works out the frame's sun, ambient light and sky from the scene's Environment.
Lighting sceneLighting(Scene& scene);

/// The forward renderer: draws every live MeshRenderer and TextMesh through each camera.
class GlRenderer {
  public:
    /// Needs a current context; `text` draws TextMeshes and may be null; `programs` (may be null)
    /// keeps linked shaders between runs.
    GlRenderer(GpuCache& cache, TextRaster* text, bool gles, ProgramCache* programs = nullptr);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Whether the shaders built; `error()` says why not.
    bool ok() const;
    /// The first shader error.
    const std::string& error() const;
    /// Draws target-texture cameras first, then the screen cameras by depth into `framebuffer`
    /// (`size` pixels), with each camera's onPreCull / onPreRender / onPostRender around it.
    void renderCameras(Scene& scene, GLuint framebuffer, glm::ivec2 size);
    /// What the last frame drew.
    const RenderStats& stats() const { return m_stats; }
    /// What frames spend on shadows (anti-aliasing and the render scale belong to the window and view).
    void setQuality(const RenderQuality& quality) {
        // Another kind of shadow takes other programs: build them before the next frame draws.
        if (quality.shadows != m_quality.shadows) m_warmScene = nullptr;
        m_quality = quality;
    }
    /// The quality frames are drawn at.
    const RenderQuality& quality() const { return m_quality; }

  private:
    struct Item;
    struct PointLight;
    struct Added {
        const Item* item;
        std::size_t submesh;
        const Material* material;
        int light;
    };
    /// A see-through part of an item, drawn after everything opaque.
    /// The submesh index that stands for every index of the mesh (an overlay).
    static constexpr std::size_t kWholeMesh = static_cast<std::size_t>(-1);
    struct SeeThrough {
        const Item* item;
        std::size_t submesh;
        const Material* material;
        float distance;
    };
    struct LabelLook {
        std::shared_ptr<Texture> picture;
        glm::vec4 color{0.0f};
        std::shared_ptr<Material> material;
        std::uint64_t seen = 0;
    };
    void gatherMeshes(Scene& scene);
    void gatherLabels(Scene& scene);
    std::shared_ptr<Material> labelMaterial(const TextMesh& label, std::shared_ptr<Texture> picture);
    void gatherLights(Scene& scene);
    void clearScreen(const std::vector<Camera*>& cameras, GLuint framebuffer, glm::ivec2 size);
    void renderCamera(Camera& camera, const Lighting& lighting, GLuint framebuffer, glm::ivec2 size);
    /// Whether the camera draws this frame (see Camera::drawEvery).
    bool pictureDue(const Camera& camera) const;
    void warmUp(Scene& scene, const Lighting& lighting);
    void warmUpDraw(int key, GLuint texture, GLenum blend);
    void drawCamera(Camera& camera, const Lighting& lighting, glm::ivec4 viewport);
    // The passes of drawCamera, in order.
    void beginCamera(Camera& camera, const Lighting& lighting, glm::ivec4 viewport);
    void sortVisible();
    std::vector<SeeThrough> drawOpaque();
    void drawSeeThrough(std::vector<SeeThrough>& late);
    void drawSky(const Camera& camera);
    /// Draws the sun's depth map for a screen camera when the quality asks for it; true if drawn
    /// (its framebuffer is bound then).
    bool prepareShadowMap(const Camera& camera, const Lighting& lighting);
    ShadowMap* shadowMap();
    void bindShadowMap(bool on);
    void bindEnvironmentMap();
    void drawShadows(const Camera& camera);
    static const Material& materialOf(const Item& item, std::size_t submesh);
    void drawItem(const Item& item, std::size_t submesh, const Material& material, bool twoSided,
                  int addLight = -1);
    // The steps of drawItem.
    static std::pair<GLsizei, GLsizei> indexRange(const Item& item, std::size_t submesh);  // first, count
    int chooseVariant(const Item& item, std::size_t submesh, const Material& material, int addLight);
    void setAsideSmallLights(const Item& item, std::size_t submesh, const Material& material);
    void setDrawUniforms(const Item& item, const Material& material);
    void drawAddedLights();
    bool lightOnScreen(const PointLight& light) const;
    glm::ivec4 lightRect(const PointLight& light) const;
    bool chooseLights(const Item& item);
    void uploadLights();
    GlProgram* variant(int key);
    void useVariant(int key);
    void drawFlares(const glm::mat4& viewProj, const glm::vec3& eye, glm::ivec2 viewportSize);
    static void addFlare(const PointLight& light, const glm::mat4& viewProj, const glm::vec3& eye,
                         glm::ivec2 viewportSize, std::vector<float>& vertices);

    GpuCache& m_cache;
    TextRaster* m_text;
    struct CameraUniforms {
        glm::mat4 viewProj{1.0f};
        glm::vec3 eye{0.0f};
        Lighting lighting;  ///< as authored: the sky the camera clears to
        Lighting linear;    ///< the same in the lit shaders' linear units
    };
    bool m_gles;
    ProgramCache* m_programs;
    std::string m_shaderError;
    std::map<int, std::unique_ptr<GlProgram>> m_variants;
    std::map<int, int> m_variantStamp;
    int m_cameraStamp = 0;
    CameraUniforms m_camera;
    Lighting m_linear;  // this frame's lighting in the lit shaders' units (linearLighting)
    /// Beyond this distance from the eye the fog hides everything (infinity without fog).
    float m_fogHides = 0.0f;
    float m_smallestDrawn = 0.0f;  // the camera's Camera::smallestDrawn
    bool m_software = false;       // llvmpipe or softpipe: see kSoftwareFlushDraws
    std::uint64_t m_frame = 0;     // frames drawn, for cameras that draw every few
    GlProgram* m_lit = nullptr;    // the variant in use
    std::unique_ptr<GlProgram> m_flare;
    GLuint m_flareVao = 0;
    GLuint m_flareVbo = 0;
    std::shared_ptr<Mesh> m_textQuad;
    std::vector<Item> m_items;
    std::unordered_map<const TextMesh*, LabelLook>
        m_labels;  // each text label's material, kept while it shows
    std::uint64_t m_labelFrame = 0;
    std::vector<PointLight> m_lights;
    std::vector<int> m_chosen;
    std::vector<Added> m_added;
    std::array<glm::vec4, 6> m_planes{};
    glm::ivec4 m_viewport{0};
    bool m_blending = false;
    std::vector<std::pair<const Item*, float>> m_order;
    const Scene* m_warmScene = nullptr;
    GLuint m_warmTextures[2] = {0,
                                0};  // 1×1 stand-ins sampled as the scene's textures are: clamped, repeated
    RenderStats m_stats;
    RenderQuality m_quality;
    std::unique_ptr<ShadowPass> m_shadows;
    std::unique_ptr<SkyDome> m_sky;
    std::unique_ptr<EnvironmentMap> m_envMap;
    std::unique_ptr<ShadowMap> m_shadowMap;
    ShadowFit m_shadowFit;
    bool m_shadowMapLive = false;  // the camera being drawn looks its shadows up in the map
    std::vector<ShadowCaster> m_casters;
    std::vector<ShadowCaster> m_visibleCasters;  // those whose shadow may be in the camera's view
};

}  // namespace gd
