#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// A picture in memory, RGBA8, rows top to bottom. Drawn as "_MainTex" or on a UI image.
/// A camera's target texture lives on the GPU only: its pixels stay empty.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    bool repeat = true;         ///< wrap (road markings, grass) rather than clamp (pictures)
    std::uint64_t version = 1;  ///< bump after editing the pixels so the GPU copy is refreshed
    /// Keep `rgba` after the upload (code that reads the pixels back); otherwise they are freed
    /// once the picture is on the GPU, and an edit sets them whole again.
    bool keepPixels = false;
    /// Fills `rgba` (at `width` × `height`) when the picture is first wanted on the GPU: for
    /// pictures that most runs never show (the paintjobs). Empty for one painted up front.
    std::function<void(Texture&)> painter;
};

/// Triangles with per-vertex position, normal, texture coordinate and colour.
///
/// Winding rule: a triangle's front face is the side from which its corners a, b, c run
/// clockwise, which in our left-handed axes makes cross(b - a, c - a) point out of the front.
/// Build procedural meshes with the shapes of mesh_builder.h, which follow the rule; the
/// renderer culls back faces. Texture coordinate (0, 0) is the picture's bottom-left corner.
struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;  ///< multiplied with the material colour; empty means white
    std::vector<std::uint32_t> indices;
    std::uint64_t version = 1;  ///< bump after editing so the GPU copy is refreshed
    /// Keep the vertices and indices after the upload (code that edits them in place, such as
    /// dents); otherwise they are freed once the mesh is on the GPU, and an edit sets them whole
    /// again.
    bool keepData = false;
    /// Triangles in the mesh (none once the upload has freed them).
    std::size_t triangles() const { return indices.size() / 3; }
};

/// A shared surface description: the shops, the dirt timer and the seasons change these, and
/// every renderer using the material changes with it.
struct Material {
    std::string name;
    glm::vec4 color{1.0f};                 ///< "_Color"
    std::shared_ptr<Texture> mainTexture;  ///< "_MainTex"; null draws the colour alone
    glm::vec2 textureScale{1.0f};
    float glossiness = 0.5f;  ///< "_Glossiness": 0 matte .. 1 glossy
    float metallic = 0.0f;
    glm::vec3 emission{0.0f};  ///< lamps glow with this
    bool transparent = false;  ///< blend by colour alpha (windows, tint)
    bool unlit = false;        ///< sky, overlays
    /// Float properties by the names materials are addressed with.
    void setFloat(const std::string& property, float v);
    float getFloat(const std::string& property) const;
    void setTexture(const std::string& property, std::shared_ptr<Texture> t);
};

/// Draws a mesh with one material (or one per 'submesh' range of indices).
class MeshRenderer final : public ComponentT<MeshRenderer> {
  public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;  ///< one, or one per submesh
    std::vector<std::uint32_t> submeshStarts;          ///< first index of each submesh after the first
    bool castShadows = true;
    /// Lamps light this per pixel (a big floor or road whose pool of light falls between
    /// vertices). Dear on a software rasteriser: prefer a mesh tessellated to a metre or two,
    /// which lamps light per vertex.
    bool pixelLights = false;
    /// A second material drawn over the whole mesh (dirt on a car body), blended by its
    /// texture's alpha. Drawn only while it has a main texture: without one it shows nothing.
    std::shared_ptr<Material> overlay;
};

/// The kinds of light the renderer draws.
enum class LightType { Directional, Point, Spot };

/// A light: the sun, headlights, lamps. Points along the object's forward (+Z) axis.
class Light final : public ComponentT<Light> {
  public:
    LightType type = LightType::Point;
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float range = 10.0f;      ///< point and spot: metres
    float spotAngle = 45.0f;  ///< spot: full cone angle, degrees
    /// Point and spot: how fast the light weakens with distance, beyond the fade to `range`
    /// (1 / (1 + falloff × d²)). A headlight, thrown far along the road, takes little.
    float falloff = 0.25f;
    bool flare = false;  ///< draw a lens flare where the light is seen
    /// What scripts may read and set: the light's strength and reach.
    static void describe(TypeBuilder<Light>& t) {
        t.field("intensity", &Light::intensity);
        t.field("range", &Light::range);
    }
};

/// A camera. The main camera draws to the window; one with a target texture draws into it.
class Camera final : public ComponentT<Camera> {
  public:
    float fieldOfView = 60.0f;  ///< vertical, degrees
    float nearClip = 0.1f;
    float farClip = 2000.0f;
    int depth = 0;  ///< lower draws first
    bool orthographic = false;
    float orthographicSize = 50.0f;  ///< half the view's height in metres
    glm::vec4 clearColor{0.45f, 0.6f, 0.8f, 1.0f};
    bool invertCulling = false;              ///< mirrored views flip the winding
    std::shared_ptr<Texture> targetTexture;  ///< render-to-texture (rear view, map)
    glm::ivec2 targetSize{512, 256};
    /// A target camera draws its picture only every this many frames and shows the last one
    /// between (a map that moves slowly need not cost a whole view each frame).
    int drawEvery = 1;
    /// Things whose bounds are smaller than this radius (metres) are left out of the picture
    /// (a map shows the roads and the buildings, not the posts and the car's parts).
    float smallestDrawn = 0.0f;
    /// Part of the screen drawn to: x, y, width, height as fractions, from the bottom-left.
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
    /// With an Environment in the scene, clear to its sky colour (which follows the sun)
    /// instead of `clearColor`.
    bool useSkyColor = true;
    /// False for an overlay camera: it keeps what the cameras before it drew and clears depth only.
    bool clearColorBuffer = true;
    /// The view matrix from the object's pose (looks along +Z).
    glm::mat4 viewMatrix() const;
    /// Width over height of the picture being drawn; the renderer sets it before onPreCull.
    float aspect = 16.0f / 9.0f;
    /// The projection for a viewport of this aspect ratio, or the one set below.
    glm::mat4 projectionMatrix(float aspect) const;
    /// The projection derived from the fields above, whatever was set.
    glm::mat4 derivedProjectionMatrix(float aspect) const;
    /// Draws with `m` instead of the derived projection (a mirror) until reset.
    void setProjectionMatrix(const glm::mat4& m) { m_customProjection = m; }
    /// Back to the projection derived from the fields.
    void resetProjectionMatrix() { m_customProjection.reset(); }
    /// Whether a projection was set in place of the derived one.
    bool hasCustomProjection() const { return m_customProjection.has_value(); }
    /// World position → viewport point (x, y in 0..1 from bottom-left, z = distance).
    glm::vec3 worldToViewportPoint(const glm::vec3& world, float aspect) const;
    /// Viewport point (0..1) at a distance → world position.
    glm::vec3 viewportToWorldPoint(const glm::vec3& viewport, float aspect) const;

  private:
    std::optional<glm::mat4> m_customProjection;
};

/// Ambient light and sky of a scene; the day-night cycle turns the sun and these follow it.
class Environment final : public ComponentT<Environment> {
  public:
    glm::vec3 ambientColor{0.35f, 0.38f, 0.45f};
    glm::vec3 skyColor{0.45f, 0.6f, 0.85f};
    glm::vec3 fogColor{0.7f, 0.75f, 0.8f};
    float fogDensity = 0.0f;
    /// The share of ambient light and fog colour left at night: moonlight to drive by.
    float nightShare = 0.05f;
    Ref<Light> sun;  ///< a directional light; sky and ambient dim as it sets
};

}  // namespace gd
