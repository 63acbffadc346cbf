#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/scene.h"
#include "platform/render/color_space.h"
#include "platform/render/gl_vertex_layout.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/text_mesh.h"
#include "platform/render/text_raster.h"

namespace gd {

namespace {

// One program per combination of features: a software rasteriser runs both sides of every
// branch, so what a draw does not need must not be in its shader at all. Lamps shade per vertex,
// and per pixel only on big receivers that ask for it (MeshRenderer::pixelLights), where a pool of light
// must fall between vertices.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec2 uUvScale;
uniform vec4 uColor;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uMetallic;
// Every varying is interpolated for every pixel: only what the variant reads is passed on.
#if defined(PIXEL_LIGHTS) || defined(GLOSSY) || defined(FOG)
out vec3 vWorld;
#endif
#if defined(PIXEL_LIGHTS) || defined(GLOSSY)
out vec3 vNormal;
out vec3 vAlbedo;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
out vec4 vTint;
#ifdef SHADOW_MAP
// The sun's share of the light goes on apart, for the pixel to take away where it is shadowed.
uniform mat4 uShadowLookup;
out vec3 vShadow;
out vec3 vSun;
#endif
#ifdef VERTEX_LIGHTS
LAMPS
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
#ifdef UNLIT
    vec4 albedo = uColor * aColor;
#else
    // Lit colours come linear (uColor from the CPU); vertex colours turn linear here, where a
    // power costs per vertex rather than per pixel.
    vec4 albedo = uColor * vec4(pow(aColor.rgb, vec3(DISPLAY_GAMMA)), aColor.a);
#endif
#ifdef TEXTURED
    vUv = aUv * uUvScale;
#endif
#ifdef UNLIT
    vTint = albedo;
#else
    vec3 n = normalize(uNormalMatrix * aNormal);
#if defined(PIXEL_LIGHTS) || defined(GLOSSY) || defined(FOG)
    vWorld = world.xyz;
#endif
#if defined(PIXEL_LIGHTS) || defined(GLOSSY)
    vNormal = n;
    vAlbedo = albedo.rgb;
#endif
    // Light from the sky above is stronger than what the ground throws back.
    vec3 light = uAmbient * (0.85 + 0.3 * n.y);
    vec3 sun = uSunColor * max(dot(n, -uSunDirection), 0.0);
#ifdef SHADOW_MAP
    vShadow = (uShadowLookup * world).xyz;
    vSun = sun * albedo.rgb * (1.0 - 0.9 * uMetallic);
#else
    light += sun;
#endif
#ifdef VERTEX_LIGHTS
    light += lamps(world.xyz, n);
#endif
    vTint = vec4(light * albedo.rgb * (1.0 - 0.9 * uMetallic), albedo.a);
#endif
    gl_Position = uViewProj * world;
}
)";

const char* const kLamps = R"(
uniform int uLightCount;
uniform vec4 uLightPosRange[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDirCone[8];
uniform float uLightFalloff[8];
// Per pixel the lamp count is built into the variant: a loop the compiler unrolls reads each
// lamp's uniforms directly, where one bounded by a uniform has a software rasteriser fetch them
// lane by lane, for every pixel.
#if defined(PIXEL_LIGHTS) && defined(TWO_LAMPS)
#define LAMP_COUNT 2
#elif defined(PIXEL_LIGHTS)
#define LAMP_COUNT 1
#else
#define LAMP_COUNT uLightCount
#endif
vec3 lamps(vec3 world, vec3 n) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < LAMP_COUNT; ++i) {
        vec3 d = uLightPosRange[i].xyz - world;
        float range = uLightPosRange[i].w;
        float len2 = dot(d, d);
        vec3 ld = d * inversesqrt(max(len2, 1e-8));
        float fall = clamp(1.0 - len2 / (range * range), 0.0, 1.0);
        fall = fall * fall / (1.0 + uLightFalloff[i] * len2);
        // Point lights carry a cone of -1, which every direction is inside.
        fall *= smoothstep(uLightDirCone[i].w, uLightColor[i].w, dot(-ld, uLightDirCone[i].xyz));
        sum += uLightColor[i].rgb * (fall * max(dot(n, ld), 0.0));
    }
    return sum;
}
)";

const char* const kLitFragment = R"(
#if defined(PIXEL_LIGHTS) || defined(GLOSSY) || defined(FOG)
in vec3 vWorld;
#endif
#if defined(PIXEL_LIGHTS) || defined(GLOSSY)
in vec3 vNormal;
in vec3 vAlbedo;
#endif
#ifdef TEXTURED
in vec2 vUv;
#endif
in vec4 vTint;
#ifdef SHADOW_MAP
in vec3 vShadow;
in vec3 vSun;
uniform highp sampler2DShadow uShadowMap;
// How much of the sun reaches the pixel: one compared lookup, which linear filtering blends from
// the four nearest texels (four lookups half a texel apart would soften the edge further, at
// three times the cost: 5 ms a full screen on llvmpipe). Past the map's edge the sun shines,
// faded in rather than ending in a line.
float sunReaches() {
    vec2 d = abs(vShadow.xy - 0.5);
    float outside = smoothstep(0.42, 0.5, max(d.x, d.y));
    float lit = texture(uShadowMap, vec3(vShadow.xy, min(vShadow.z, 1.0)));
    return mix(lit, 1.0, outside);
}
#endif
uniform sampler2D uMainTex;
#ifdef GLOSSY
uniform samplerCube uEnvMap;
#endif
uniform vec3 uEmission;
uniform float uGlossiness;
uniform float uMetallic;
uniform vec3 uEye;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
layout(location = 0) out vec4 fragColor;
#ifdef PIXEL_LIGHTS
LAMPS
#endif
FILMIC
void main() {
#ifdef TEXTURED
    vec4 tex = texture(uMainTex, vUv);
#ifndef UNLIT
    // To linear light: a square is close to the sRGB curve at one multiply per pixel.
    tex.rgb *= tex.rgb;
#endif
#else
    vec4 tex = vec4(1.0);
#endif
#if defined(ADD_LIGHT)
    // One more lamp on a big receiver, added over what the base pass drew.
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 color = lamps(vWorld, n) * vAlbedo * (1.0 - 0.9 * uMetallic) * tex.rgb;
#ifdef FOG
    float fd = uFogDensity * length(uEye - vWorld);
    color *= exp2(-fd * fd * 1.4427);
#endif
    // Added over the base pass's encoded picture: a little brighter than one curve over the sum
    // would be, which only shows where the lamp falls on something already bright.
    fragColor = vec4(filmic(color), 0.0);
#elif defined(UNLIT)
    fragColor = vec4(vTint.rgb * tex.rgb + uEmission, vTint.a * tex.a);
#else
    vec3 color = vTint.rgb;
#ifdef SHADOW_MAP
    float sunLit = sunReaches();
    color += vSun * sunLit;
#else
    float sunLit = 1.0;
#endif
#if defined(PIXEL_LIGHTS) || defined(GLOSSY)
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#endif
#ifdef PIXEL_LIGHTS
    color += lamps(vWorld, n) * vAlbedo * (1.0 - 0.9 * uMetallic);
#endif
    color *= tex.rgb;
#if defined(GLOSSY) || defined(FOG)
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
#endif
#ifdef GLOSSY
    vec3 v = toEye / max(dist, 1e-4);
    vec3 l = -uSunDirection;
    vec3 specColor = mix(vec3(0.04 + 0.4 * uGlossiness), vAlbedo * tex.rgb, uMetallic);
    float shininess = exp2(1.0 + 7.0 * uGlossiness);
    // Schlick's stand-in for pow(x, s): one division instead of a log and an exp.
    float x = max(dot(n, normalize(l + v)), 0.0);
    float specular = x / (shininess - shininess * x + x) * (shininess + 8.0) / 25.0;
    // Clear coat: a mirror of the sky, the haze and the ground (one read of the small map, its
    // texels the square root of the light), strongest at grazing angles (Schlick), and a second,
    // sharp highlight of the sun on top.
    vec3 env = texture(uEnvMap, reflect(-v, n)).rgb;
    env *= env * ENV_RANGE;
    float f = 1.0 - max(dot(n, v), 0.0);
    float f2 = f * f;
    float fresnel = (0.04 + 0.96 * f2 * f2 * f) * uGlossiness * COAT;
    float xc = x * x;
    xc *= xc;
    xc *= xc;
    float coat = xc / (64.0 - 64.0 * xc + xc) * 3.0;
    float lit = max(dot(n, l), 0.0) * sunLit;
    color = mix(color, env, fresnel);
    color += (specColor * specular * 0.6 + vec3(coat * uGlossiness)) * uSunColor * lit * uGlossiness;
#endif
    color += uEmission;
#ifdef FOG
    float fd = uFogDensity * dist;
    color = mix(uFogColor, color, exp2(-fd * fd * 1.4427));
#endif
    // Sunlit white paint keeps its shape under the curve's shoulder instead of clipping.
    fragColor = vec4(filmic(color), vTint.a * tex.a);
#endif
}
)";

enum Variant : int {
    kUnlit = 1,
    kTextured = 2,
    kGlossy = 4,
    kPixelLights = 8,
    kVertexLights = 16,
    kFog = 32,
    kAddLight = 64 | kPixelLights,
    kTwoLamps = 128,  // with kPixelLights: two lamps shaded per pixel, not one
    kShadowMap = 256,
};

// Light gains of the linear model (see linearLighting).
constexpr float kSunGain = 1.4f;
constexpr float kAmbientGain = 0.85f;
constexpr float kLampGain = 1.8f;
// The sun's depth map: texels along a side, and the metres of the view it covers at most (a texel
// is 7 cm then: a car's shadow keeps its wheels) and at least. It covers no further than the
// casters in view stand, in steps, so a small room gets sharp shadows and the map's size changes
// seldom.
constexpr int kShadowMapSize = 2048;
constexpr float kShadowMapRange = 60.0f;
constexpr float kShadowMapNearest = 10.0f;
constexpr float kShadowMapStep = 5.0f;
// The texture units the maps are looked up from (the material's picture takes unit 0).
constexpr int kShadowMapUnit = 1;
constexpr int kEnvMapUnit = 2;
// How much of the sky glossy paint mirrors at grazing angles: all of it would be a chrome car.
constexpr float kCoatReflection = 0.6f;
// The ground below the horizon, as a share of the ambient light: it throws back little.
constexpr float kGroundReflection = 0.45f;
// How far past its caster's bounding sphere a shadow can fall, in radii.
constexpr float kShadowReach = 3.0f;
// Shadows are drawn only this far from the eye (metres): beyond it a shadow is a few pixels,
// each flattened caster costs a draw, and on a software rasteriser they came to 1.5 ms a frame.
constexpr float kShadowDistance = 150.0f;
// Past this many fog densities of distance the haze lets less than 1/255 of a surface through
// (sqrt(ln 255) for the squared exponential fog): what stands further away is not drawn at all.
constexpr float kFogOpaque = 2.354f;
// A software rasteriser starts on a view's pixels only when its draws are flushed: handing it
// the opaque draws in parts lets its threads shade the first ones while the rest are still being
// sent. (On a tiling GPU a flush mid-view would cost a store and a reload of every tile.)
constexpr int kSoftwareFlushDraws = 48;
// Below this glossiness the highlight is too faint to see and not worth its shading cost.
constexpr float kMinGloss = 0.15f;
// Lamps of less reach than this (metres) do not light big receivers.
constexpr float kMinReceiverLightRange = 4.0f;
// Lamps added one by one, each within its own rectangle of the screen, on a big receiver.
constexpr int kMaxAddedLights = 6;
// A lamp lighting more of the screen than this is shaded in the base pass instead...
constexpr float kAddedLightScreenShare = 0.15f;
// ...where per-pixel loops are dear: the nearest few only.
constexpr int kMaxWideLights = 2;  // the shader's TWO_LAMPS

// The lit sources with their shared pieces put in.
std::string litSource(const char* body) {
    std::string s = body;
    const auto put = [&s](const std::string& mark, const std::string& text) {
        if (const auto at = s.find(mark); at != std::string::npos) s.replace(at, mark.size(), text);
    };
    put("LAMPS", kLamps);
    put("FILMIC", filmicGlsl());
    put("DISPLAY_GAMMA", std::to_string(kDisplayGamma));
    put("ENV_RANGE", std::to_string(kEnvMapRange));
    put("COAT", std::to_string(kCoatReflection));
    return s;
}

const char* const kFlareVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition, 1.0);
}
)";

const char* const kFlareFragment = R"(
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    float r2 = dot(vUv, vUv);
    float glow = exp(-r2 * 5.0) + 0.6 * exp(-r2 * 60.0);
    fragColor = vec4(vColor.rgb * glow * vColor.a, 1.0);
}
)";

// Planes of a view-projection matrix (OpenGL depth -w..w), each normalised: inside when
// dot(plane.xyz, p) + plane.w >= 0.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    std::array<glm::vec4, 6> p = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (auto& q : p) q /= glm::length(glm::vec3(q));
    return p;
}

bool sphereVisible(const std::array<glm::vec4, 6>& planes, const glm::vec3& c, float r) {
    for (const auto& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

// A flare vertex: position on the screen (-1..1) and depth, offset from the flare's centre (-1..1), colour.
constexpr int kFlareVertexFloats = 9;
// Flares just off the screen's edge still show the part of their glow that reaches in.
constexpr float kFlareScreenMargin = 1.2f;

void addFlareQuad(std::vector<float>& v, glm::vec3 c, glm::vec2 half, glm::vec4 color) {
    const glm::vec2 corners[6] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    for (const auto& k : corners)
        v.insert(v.end(),
                 {c.x + k.x * half.x, c.y + k.y * half.y, c.z, k.x, k.y, color.r, color.g, color.b, color.a});
}

float maxScale(const glm::mat4& m) {
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// How much of the frame's light is the sun's (0..1): none at night, when its shadows go.
float sunShare(const Lighting& l) {
    const auto luminance = [](glm::vec3 c) { return glm::dot(c, glm::vec3(0.3f, 0.59f, 0.11f)); };
    const float sun = luminance(l.sunColor);
    return sun / std::max(sun + luminance(l.ambient), 1e-4f);
}
// Below this share the sun's shadows are not worth their cost (dusk, night).
constexpr float kFaintestSun = 0.05f;

// Components on the camera's own object take its hooks, as they would in the engine we mimic.
template <class Fn>
void cameraHooks(Camera& camera, Fn fn) {
    for (auto& c : camera.gameObject().components())
        if (c->isActiveAndEnabled()) fn(*c);
}

// Target textures first, so screen cameras and the UI show this frame's mirror and map.
std::vector<Camera*> cameraOrder(Scene& scene) {
    std::vector<Camera*> cameras = scene.all<Camera>();
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) {
        const bool ta = a->targetTexture != nullptr;
        const bool tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });
    return cameras;
}

}  // namespace

struct GlRenderer::Item {
    const GpuCache::MeshEntry* gpu = nullptr;
    const Mesh* mesh = nullptr;
    const std::vector<std::shared_ptr<Material>>* materials = nullptr;
    const std::vector<std::uint32_t>* submeshStarts = nullptr;
    std::shared_ptr<Material> ownMaterial;  // text meshes carry their own
    const Material* overlay = nullptr;      // drawn over the whole mesh; set only while textured
    glm::mat4 model{1.0f};
    glm::mat3 normal{1.0f};
    glm::vec3 center{0.0f};
    float radius = 0.0f;
    bool twoSided = false;
    bool pixelLights = false;
};

struct GlRenderer::PointLight {
    glm::vec3 position;
    float range;
    glm::vec3 color;        // as authored, for the flare
    glm::vec3 linearColor;  // what it adds to the lit shaders' light
    glm::vec3 direction;
    float cosOuter;  // below -1.5 for point lights
    float cosInner;
    bool flare;
    float intensity;
    float falloff;
};

Lighting sceneLighting(Scene& scene) {
    Lighting out;
    Environment* env = scene.first<Environment>();
    Light* sun = env ? env->sun.get() : nullptr;
    if (sun && !sun->isActiveAndEnabled()) sun = nullptr;
    if (!sun)
        for (Light* l : scene.all<Light>())
            if (l->type == LightType::Directional) {
                sun = l;
                break;
            }
    float day = 1.0f;
    if (sun) {
        out.sunDirection = glm::normalize(sun->gameObject().forward());
        const float elevation = -out.sunDirection.y;
        day = glm::smoothstep(-0.08f, 0.25f, elevation);
        // Below the horizon the sun lights nothing; near it, it reddens.
        const float lit = glm::smoothstep(-0.02f, 0.12f, elevation);
        const glm::vec3 dusk =
            glm::mix(glm::vec3(1.0f, 0.55f, 0.3f), glm::vec3(1.0f), glm::smoothstep(0.05f, 0.4f, elevation));
        out.sunColor = sun->color * sun->intensity * lit * dusk;
        out.sunLight = linearFromSrgb(sun->color * dusk) * (sun->intensity * lit);
    }
    if (env) {
        out.hasEnvironment = true;
        const float night = std::clamp(env->nightShare, 0.0f, 1.0f);
        const float share = glm::mix(night, 1.0f, day);
        out.ambient = env->ambientColor * share;
        out.ambientLight = linearFromSrgb(env->ambientColor) * share;
        out.sky = glm::mix(glm::vec3(0.01f, 0.015f, 0.04f), env->skyColor, day);
        out.fogColor = env->fogColor * glm::mix(night, 1.0f, day);
        out.fogDensity = env->fogDensity;
    } else {
        const glm::vec3 ambient(0.35f, 0.38f, 0.45f);
        const float share = glm::mix(0.05f, 1.0f, day);
        out.ambient = ambient * share;
        out.ambientLight = linearFromSrgb(ambient) * share;
    }
    return out;
}

namespace {

// How the frame's light enters the lit shaders, in linear units. The gains keep the game's scenes
// about as bright as when light was added in screen units: there ambient and sun summed to more.
Lighting linearLighting(const Lighting& shown) {
    Lighting l = shown;
    l.sunColor = shown.sunLight * kSunGain;
    l.ambient = shown.ambientLight * kAmbientGain;
    // What must meet the picture's own sky and haze comes through the curve's inverse.
    l.sky = filmicInverse(shown.sky);
    l.fogColor = filmicInverse(shown.fogColor);
    return l;
}

// What glossy paint mirrors, from the lit shaders' linear light: the haze at the horizon where
// there is one (the sky dome shows it there), the sky's own colour where there is none.
ReflectedSky reflectedSky(const Lighting& linear) {
    ReflectedSky sky;
    sky.zenith = linear.sky;
    sky.horizon = linear.hasEnvironment && linear.fogDensity > 0.0f ? linear.fogColor : linear.sky;
    sky.ground = linear.ambient * kGroundReflection;
    return sky;
}

}  // namespace

GlRenderer::GlRenderer(GpuCache& cache, TextRaster* text, bool gles, ProgramCache* programs)
    : m_cache(cache), m_text(text), m_gles(gles), m_programs(programs) {
    // The richest and the plainest variants up front, so a shader that does not build shows at once.
    for (int key : {kTextured | kGlossy | kPixelLights | kFog, int{kVertexLights}, kUnlit | kTextured})
        if (GlProgram* p = variant(key); !p->ok() && m_shaderError.empty()) m_shaderError = p->error();
    m_flare = std::make_unique<GlProgram>(kFlareVertex, kFlareFragment, gles, std::string{}, m_programs);
    if (!m_flare->ok() && m_shaderError.empty()) m_shaderError = m_flare->error();
    glGenVertexArrays(1, &m_flareVao);
    glGenBuffers(1, &m_flareVbo);
    glBindVertexArray(m_flareVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_flareVbo);
    interleavedFloats({3, 2, 4});  // kFlareVertexFloats in all
    glBindVertexArray(0);
    m_shadows = std::make_unique<ShadowPass>(gles, m_programs);
    if (const std::string e = m_shadows->error(); !e.empty() && m_shaderError.empty()) m_shaderError = e;
    m_sky = std::make_unique<SkyDome>(gles, m_programs);
    m_envMap = std::make_unique<EnvironmentMap>();
    if (const std::string e = m_sky->error(); !e.empty() && m_shaderError.empty()) m_shaderError = e;
    m_textQuad = std::make_shared<Mesh>();
    meshes::addClockwiseQuad(*m_textQuad, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0},
                             {0.5f, -0.5f, 0});
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    m_software =
        renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

GlRenderer::~GlRenderer() {
    glDeleteTextures(2, m_warmTextures);
    glDeleteVertexArrays(1, &m_flareVao);
    glDeleteBuffers(1, &m_flareVbo);
}

GlProgram* GlRenderer::variant(int key) {
    auto it = m_variants.find(key);
    if (it != m_variants.end()) return it->second.get();
    std::string defines;
    const std::pair<int, const char*> names[] = {{kUnlit, "UNLIT"},
                                                 {kTextured, "TEXTURED"},
                                                 {kGlossy, "GLOSSY"},
                                                 {kPixelLights, "PIXEL_LIGHTS"},
                                                 {kVertexLights, "VERTEX_LIGHTS"},
                                                 {kFog, "FOG"},
                                                 {64, "ADD_LIGHT"},
                                                 {kTwoLamps, "TWO_LAMPS"},
                                                 {kShadowMap, "SHADOW_MAP"}};
    for (const auto& [bit, name] : names)
        if (key & bit) defines += std::string("#define ") + name + "\n";
    const std::string vertex = litSource(kLitVertex);
    const std::string fragment = litSource(kLitFragment);
    auto p = std::make_unique<GlProgram>(vertex.c_str(), fragment.c_str(), m_gles, defines, m_programs);
    GlProgram* raw = p.get();
    m_variants.emplace(key, std::move(p));
    return raw;
}

void GlRenderer::useVariant(int key) {
    GlProgram* p = variant(key);
    if (p != m_lit) {
        m_lit = p;
        m_lit->use();
    }
    // Per-camera values go to each program the first time the camera uses it.
    int& stamp = m_variantStamp[key];
    if (stamp == m_cameraStamp) return;
    stamp = m_cameraStamp;
    const CameraUniforms& c = m_camera;
    const Lighting& l = c.linear;
    glUniformMatrix4fv(m_lit->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(c.viewProj));
    glUniform3fv(m_lit->uniform("uEye"), 1, glm::value_ptr(c.eye));
    glUniform3fv(m_lit->uniform("uSunDirection"), 1, glm::value_ptr(l.sunDirection));
    glUniform3fv(m_lit->uniform("uSunColor"), 1, glm::value_ptr(l.sunColor));
    glUniform3fv(m_lit->uniform("uAmbient"), 1, glm::value_ptr(l.ambient));
    glUniform3fv(m_lit->uniform("uSkyColor"), 1, glm::value_ptr(l.sky));
    glUniform3fv(m_lit->uniform("uFogColor"), 1, glm::value_ptr(l.fogColor));
    glUniform1f(m_lit->uniform("uFogDensity"), l.fogDensity);
    glUniform1i(m_lit->uniform("uMainTex"), 0);
    if (key & kGlossy) glUniform1i(m_lit->uniform("uEnvMap"), kEnvMapUnit);
    if (key & kShadowMap) {
        glUniformMatrix4fv(m_lit->uniform("uShadowLookup"), 1, GL_FALSE, glm::value_ptr(m_shadowFit.lookup));
        glUniform1i(m_lit->uniform("uShadowMap"), kShadowMapUnit);
    }
}

namespace {

/// A program variant with the state a software rasteriser builds its code for.
struct WarmDraw {
    int key;
    GLenum blend;  // GL_ZERO opaque, GL_ONE added light, else see-through
    bool repeat;   // how its texture wraps
    auto operator<=>(const WarmDraw&) const = default;
};

/// What a scene's frames add to every material's variants.
struct WarmFeatures {
    bool fog = false;
    bool shadowMap = false;
};

// Every variant a material can be drawn with, and the blending it is drawn under.
void variantsOf(const Material& mat, bool pixelLights, WarmFeatures f, std::vector<WarmDraw>& out) {
    const int textured = mat.mainTexture ? kTextured : 0;
    const bool repeat = mat.mainTexture && mat.mainTexture->repeat;
    const int fogged = f.fog ? kFog : 0;
    const GLenum blend = mat.transparent || mat.color.a < 1.0f ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO;
    if (mat.unlit) {
        out.push_back({kUnlit | textured, blend, repeat});
        return;
    }
    const int base = (mat.glossiness > kMinGloss ? kGlossy : 0) | fogged | textured;
    // The sun's shadows go at dusk: a scene drawn with the map needs the variants without it too.
    for (int shadow : {0, int{kShadowMap}}) {
        if (shadow && !f.shadowMap) break;
        out.push_back({base | shadow, blend, repeat});
        out.push_back({base | shadow | kVertexLights, blend, repeat});
        if (!pixelLights) continue;
        out.push_back({base | shadow | kPixelLights, blend, repeat});
        out.push_back({base | shadow | kPixelLights | kTwoLamps, blend, repeat});
    }
    if (pixelLights) out.push_back({kAddLight | fogged | textured, GL_ONE, repeat});
}

// An overlay is drawn only once it has a picture and always blended: warm it up as such, so
// the frame a car turns dirty does not stall.
void overlayVariants(const Material& overlay, WarmFeatures f, std::vector<WarmDraw>& out) {
    static const auto kAnyPicture = std::make_shared<Texture>();
    Material drawn = overlay;
    if (!drawn.mainTexture) drawn.mainTexture = kAnyPicture;
    drawn.transparent = true;
    variantsOf(drawn, false, f, out);
}

void collectVariants(const GameObject& o, WarmFeatures f, std::vector<WarmDraw>& out) {
    for (const auto& c : o.components())
        if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
            for (const auto& m : r->materials)
                if (m) variantsOf(*m, r->pixelLights, f, out);
            if (r->overlay) overlayVariants(*r->overlay, f, out);
        }
    for (const GameObject* child : o.children()) collectVariants(*child, f, out);
}

}  // namespace

// Builds, before the scene's first frame, every program its materials can need, hidden objects
// included, and draws each once where nothing shows: a software rasteriser compiles its code
// for a program on the first draw, which would otherwise stall a frame of play.
void GlRenderer::warmUp(Scene& scene, const Lighting& lighting) {
    const bool withMap = m_quality.shadows == ShadowQuality::Map && shadowMap();
    std::vector<WarmDraw> wanted;
    for (const GameObject* root : scene.roots())
        collectVariants(*root, {lighting.fogDensity > 0.0f, withMap}, wanted);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (!m_warmTextures[0]) {
        glGenTextures(2, m_warmTextures);
        const std::uint8_t white[4] = {255, 255, 255, 255};
        for (int i = 0; i < 2; ++i) {
            glBindTexture(GL_TEXTURE_2D, m_warmTextures[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            const GLint wrap = i ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        }
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    m_camera = CameraUniforms{glm::mat4(1.0f), glm::vec3(0.0f), lighting, m_linear};
    ++m_cameraStamp;
    m_lit = nullptr;
    m_chosen.clear();
    // The rasteriser's code depends on the samplers' state too: the real maps.
    if (withMap) bindShadowMap(true);
    bindEnvironmentMap();
    for (const WarmDraw& w : wanted) {
        const GLuint texture =
            !(w.key & kTextured) ? m_cache.texture(nullptr) : m_warmTextures[w.repeat ? 1 : 0];
        warmUpDraw(w.key, texture, w.blend);
    }
    if (withMap) bindShadowMap(false);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

void GlRenderer::warmUpDraw(int key, GLuint texture, GLenum blend) {
    if (blend == GL_ZERO) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    } else {
        glEnable(GL_BLEND);
        if (blend == GL_ONE)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    useVariant(key);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    const auto* quad = m_cache.mesh(m_textQuad);
    glBindVertexArray(quad->vao);
    glDrawElements(GL_TRIANGLES, quad->indexCount, GL_UNSIGNED_INT, nullptr);
}

bool GlRenderer::ok() const { return m_shaderError.empty(); }

const std::string& GlRenderer::error() const { return m_shaderError; }

void GlRenderer::renderCameras(Scene& scene, GLuint framebuffer, glm::ivec2 size) {
    m_stats = RenderStats{};
    const Lighting lighting = sceneLighting(scene);
    // Once a frame: every camera lights with it, and the paint's sky map follows it.
    m_linear = linearLighting(lighting);
    m_envMap->update(reflectedSky(m_linear));
    if (&scene != m_warmScene) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        warmUp(scene, lighting);
        m_warmScene = &scene;
    }
    // Everything to draw, with world bounds, once for all cameras.
    m_items.clear();
    m_casters.clear();
    gatherMeshes(scene);
    if (m_text) gatherLabels(scene);
    gatherLights(scene);

    const std::vector<Camera*> cameras = cameraOrder(scene);
    clearScreen(cameras, framebuffer, size);
    ++m_frame;
    for (Camera* cam : cameras)
        if (cam->isActiveAndEnabled() && pictureDue(*cam)) renderCamera(*cam, lighting, framebuffer, size);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    glFrontFace(GL_CW);
}

bool GlRenderer::pictureDue(const Camera& cam) const {
    // A target without a picture yet is drawn at once, whatever its turn.
    if (!cam.targetTexture || cam.drawEvery <= 1 || !m_cache.hasTarget(cam.targetTexture, cam.targetSize))
        return true;
    return m_frame % static_cast<std::uint64_t>(cam.drawEvery) == 0;
}

void GlRenderer::gatherMeshes(Scene& scene) {
    for (MeshRenderer* r : scene.all<MeshRenderer>()) {
        const auto* gpu = m_cache.mesh(r->mesh);
        if (!gpu) continue;
        Item it;
        it.gpu = gpu;
        it.mesh = r->mesh.get();
        it.materials = &r->materials;
        it.submeshStarts = &r->submeshStarts;
        it.model = r->gameObject().worldMatrix();
        it.normal = glm::inverseTranspose(glm::mat3(it.model));
        it.center = glm::vec3(it.model * glm::vec4(gpu->center, 1.0f));
        it.radius = gpu->radius * maxScale(it.model);
        it.pixelLights = r->pixelLights;
        if (r->overlay && r->overlay->mainTexture) it.overlay = r->overlay.get();
        if (r->castShadows) m_casters.push_back({gpu, it.model, &r->gameObject(), it.center, it.radius});
        m_items.push_back(std::move(it));
    }
}

void GlRenderer::gatherLabels(Scene& scene) {
    ++m_labelFrame;
    const auto* quad = m_cache.mesh(m_textQuad);
    for (TextMesh* t : scene.all<TextMesh>()) {
        // A fixed raster size keeps plates sharp at the distances they are read from.
        constexpr int kPixels = 64;
        auto tex = m_text->render(t->text, kPixels, false,
                                  t->align == TextAlign::Left    ? TextBlockAlign::Left
                                  : t->align == TextAlign::Right ? TextBlockAlign::Right
                                                                 : TextBlockAlign::Center);
        if (!tex) continue;
        const float lines = 1.0f + static_cast<float>(std::count(t->text.begin(), t->text.end(), '\n'));
        const float h = t->characterSize * lines;
        const float w = h * tex->width / static_cast<float>(tex->height);
        const float x = t->align == TextAlign::Left    ? w * 0.5f
                        : t->align == TextAlign::Right ? -w * 0.5f
                                                       : 0.0f;
        Item it;
        it.gpu = quad;
        it.mesh = m_textQuad.get();
        it.ownMaterial = labelMaterial(*t, std::move(tex));
        it.model =
            glm::scale(glm::translate(t->gameObject().worldMatrix(), glm::vec3(x, 0, 0)), glm::vec3(w, h, 1));
        it.normal = glm::inverseTranspose(glm::mat3(it.model));
        it.center = glm::vec3(it.model[3]);
        it.radius = 0.5f * std::sqrt(w * w + h * h) * maxScale(t->gameObject().worldMatrix());
        it.twoSided = true;
        m_items.push_back(std::move(it));
    }
    // Labels gone from the scene let their pictures go.
    std::erase_if(m_labels, [&](const auto& kv) { return kv.second.seen != m_labelFrame; });
}

std::shared_ptr<Material> GlRenderer::labelMaterial(const TextMesh& label, std::shared_ptr<Texture> picture) {
    // The picture stands for the text and its alignment: the same text gives the same picture.
    LabelLook& look = m_labels[&label];
    look.seen = m_labelFrame;
    if (look.material && look.picture == picture && look.color == label.color) return look.material;
    auto mat = std::make_shared<Material>();
    mat->color = label.color;
    mat->mainTexture = picture;
    mat->transparent = true;
    mat->glossiness = 0.0f;
    look = {std::move(picture), label.color, mat, m_labelFrame};
    ++m_stats.labelMaterials;
    return mat;
}

void GlRenderer::gatherLights(Scene& scene) {
    m_lights.clear();
    for (Light* l : scene.all<Light>()) {
        // A switched-off lamp (intensity or colour zero) costs shading time and adds nothing.
        if (l->type == LightType::Directional || l->intensity <= 0.0f || l->color == glm::vec3(0.0f))
            continue;
        const GameObject& o = l->gameObject();
        PointLight p;
        p.position = o.position();
        p.range = std::max(l->range, 0.01f);
        p.color = l->color * l->intensity;
        p.linearColor = linearFromSrgb(l->color) * l->intensity * kLampGain;
        p.direction = glm::normalize(o.forward());
        p.intensity = l->intensity;
        p.falloff = std::max(l->falloff, 0.0f);
        p.flare = l->flare;
        if (l->type == LightType::Spot) {
            const float half = glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f);
            p.cosOuter = std::cos(half);
            p.cosInner = std::cos(half * 0.8f);
        } else {
            // A cone wider than every direction.
            p.cosOuter = -3.0f;
            p.cosInner = -2.0f;
        }
        m_lights.push_back(p);
    }
}

void GlRenderer::clearScreen(const std::vector<Camera*>& cameras, GLuint framebuffer, glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    // A screen camera that covers the whole screen clears it anyway; a second clear is a
    // full-screen pass a software rasteriser pays for.
    const bool covered = std::any_of(cameras.begin(), cameras.end(), [](Camera* c) {
        return !c->targetTexture && c->clearColorBuffer && c->viewport == glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    });
    if (!covered) {
        glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

void GlRenderer::renderCamera(Camera& cam, const Lighting& lighting, GLuint framebuffer, glm::ivec2 size) {
    glm::ivec4 vp;
    if (cam.targetTexture) {
        const auto& target = m_cache.renderTarget(cam.targetTexture, cam.targetSize);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        vp = {0, 0, target.size.x, target.size.y};
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        const glm::vec4 r = glm::clamp(cam.viewport, glm::vec4(0.0f), glm::vec4(1.0f));
        vp = {static_cast<int>(r.x * size.x), static_cast<int>(r.y * size.y), static_cast<int>(r.z * size.x),
              static_cast<int>(r.w * size.y)};
    }
    const glm::ivec2 vpSize = {std::max(vp.z, 1), std::max(vp.w, 1)};
    // A component that sets its own projection (a mirror) needs the picture's shape first.
    cam.aspect = static_cast<float>(vpSize.x) / static_cast<float>(vpSize.y);
    cameraHooks(cam, [](Component& c) { c.onPreCull(); });
    // Before the camera's clear, which a software rasteriser keeps for its first draw only while
    // no other framebuffer comes between them.
    if (prepareShadowMap(cam, lighting)) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(vp.x, vp.y, vpSize.x, vpSize.y);
    glScissor(vp.x, vp.y, vpSize.x, vpSize.y);
    // A clear of the whole target is a fast clear; a scissored one is drawn like a quad.
    const glm::ivec2 whole = cam.targetTexture ? vpSize : size;
    if (vp.x == 0 && vp.y == 0 && vpSize == whole)
        glDisable(GL_SCISSOR_TEST);
    else
        glEnable(GL_SCISSOR_TEST);
    const glm::vec3 clear =
        (cam.useSkyColor && lighting.hasEnvironment) ? lighting.sky : glm::vec3(cam.clearColor);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    constexpr GLbitfield kDepth = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    glClear(cam.clearColorBuffer ? GL_COLOR_BUFFER_BIT | kDepth : kDepth);
    glEnable(GL_SCISSOR_TEST);
    cameraHooks(cam, [](Component& c) { c.onPreRender(); });
    drawCamera(cam, lighting, {vp.x, vp.y, vpSize.x, vpSize.y});
    cameraHooks(cam, [](Component& c) { c.onPostRender(); });
    glDisable(GL_SCISSOR_TEST);
    ++m_stats.cameras;
}

bool GlRenderer::prepareShadowMap(const Camera& cam, const Lighting& lighting) {
    m_shadowMapLive = false;
    // Mirrors and the map look at what the main view's map does not cover.
    if (m_quality.shadows != ShadowQuality::Map || cam.targetTexture || cam.orthographic ||
        sunShare(lighting) < kFaintestSun)
        return false;
    if (!shadowMap()) return false;
    const GameObject& o = cam.gameObject();
    const glm::vec3 eye = o.position();
    const auto planes = frustumPlanes(cam.projectionMatrix(cam.aspect) * cam.viewMatrix());
    float reach = kShadowMapNearest;
    for (const ShadowCaster& c : m_casters)
        if (throwsMappedShadow(c) && sphereVisible(planes, c.center, c.radius))
            reach = std::max(reach, glm::distance(eye, c.center) + c.radius);
    const float range = std::min(kShadowMapRange, std::ceil(reach / kShadowMapStep) * kShadowMapStep);
    m_shadowFit = fitShadowMap(eye, o.forward(), glm::radians(cam.fieldOfView), cam.aspect, range,
                               lighting.sunDirection, m_shadowMap->size());
    m_shadowMap->render(m_casters, m_shadowFit, lighting.sunDirection);
    m_stats.triangles += m_shadowMap->triangles();
    m_shadowMapLive = true;
    return true;
}

ShadowMap* GlRenderer::shadowMap() {
    // Made when first asked for: the lower qualities never pay its memory.
    if (!m_shadowMap) m_shadowMap = std::make_unique<ShadowMap>(m_gles, m_programs, kShadowMapSize);
    return m_shadowMap->error().empty() ? m_shadowMap.get() : nullptr;
}

bool GlRenderer::chooseLights(const Item& item) {
    m_chosen.clear();
    for (int i = 0; i < static_cast<int>(m_lights.size()); ++i) {
        const auto& l = m_lights[i];
        if (glm::distance(l.position, item.center) < l.range + item.radius) m_chosen.push_back(i);
    }
    // Something big (the road) takes the lamps nearest the camera, per pixel if it asks for
    // that; anything else the lamps nearest to it, per vertex.
    const bool big = item.radius > kPixelLightRadius;
    const bool perPixel = big && item.pixelLights;
    const glm::vec3 focus = big ? m_camera.eye : item.center;
    const int cap = big ? kMaxAddedLights : kMaxLightsPerDraw;
    // On a big receiver a lamp of small reach (a brake light, an LED) would cost a pass for a
    // glow its flare and emission already show.
    if (big)
        std::erase_if(m_chosen, [&](int i) {
            return m_lights[i].range < kMinReceiverLightRange || !lightOnScreen(m_lights[i]);
        });
    if (static_cast<int>(m_chosen.size()) > cap) {
        std::partial_sort(m_chosen.begin(), m_chosen.begin() + cap, m_chosen.end(), [&](int a, int b) {
            return glm::distance(m_lights[a].position, focus) / m_lights[a].range <
                   glm::distance(m_lights[b].position, focus) / m_lights[b].range;
        });
        m_chosen.resize(static_cast<std::size_t>(cap));
    }
    return perPixel;
}

void GlRenderer::uploadLights() {
    std::array<glm::vec4, kMaxLightsPerDraw> pos{};
    std::array<glm::vec4, kMaxLightsPerDraw> col{};
    std::array<glm::vec4, kMaxLightsPerDraw> dir{};
    std::array<float, kMaxLightsPerDraw> falloff{};
    for (std::size_t k = 0; k < m_chosen.size(); ++k) {
        const auto& l = m_lights[m_chosen[k]];
        pos[k] = glm::vec4(l.position, l.range);
        col[k] = glm::vec4(l.linearColor, l.cosInner);
        dir[k] = glm::vec4(l.direction, l.cosOuter);
        falloff[k] = l.falloff;
    }
    glUniform1i(m_lit->uniform("uLightCount"), static_cast<GLint>(m_chosen.size()));
    glUniform4fv(m_lit->uniform("uLightPosRange"), kMaxLightsPerDraw, glm::value_ptr(pos[0]));
    glUniform4fv(m_lit->uniform("uLightColor"), kMaxLightsPerDraw, glm::value_ptr(col[0]));
    glUniform4fv(m_lit->uniform("uLightDirCone"), kMaxLightsPerDraw, glm::value_ptr(dir[0]));
    glUniform1fv(m_lit->uniform("uLightFalloff"), kMaxLightsPerDraw, falloff.data());
}

void GlRenderer::drawItem(const Item& item, std::size_t submesh, const Material& mat, bool twoSided,
                          int addLight) {
    const auto [first, count] = indexRange(item, submesh);
    if (count <= 0) return;
    if (twoSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    useVariant(chooseVariant(item, submesh, mat, addLight));
    if (!m_chosen.empty()) uploadLights();
    setDrawUniforms(item, mat);
    glBindVertexArray(item.gpu->vao);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(first) * sizeof(std::uint32_t)));
    ++m_stats.drawCalls;
    m_stats.triangles += static_cast<std::size_t>(count / 3);
}

std::pair<GLsizei, GLsizei> GlRenderer::indexRange(const Item& item, std::size_t submesh) {
    const GLsizei total = item.gpu->indexCount;
    if (submesh == kWholeMesh) return {0, total};
    if (!item.submeshStarts || item.submeshStarts->empty()) return {0, total};
    const auto& starts = *item.submeshStarts;
    // Starts past the end of the mesh's indices draw nothing rather than read beyond its buffer.
    const GLsizei first = std::min(submesh == 0 ? 0 : static_cast<GLsizei>(starts[submesh - 1]), total);
    const GLsizei end = submesh < starts.size() ? static_cast<GLsizei>(starts[submesh]) : total;
    return {first, std::max(0, std::min(end, total) - first)};
}

int GlRenderer::chooseVariant(const Item& item, std::size_t submesh, const Material& mat, int addLight) {
    const int fog = m_camera.lighting.fogDensity > 0.0f ? kFog : 0;
    const int textured = mat.mainTexture ? kTextured : 0;
    if (addLight >= 0) {
        m_chosen.assign(1, addLight);
        return kAddLight | fog | textured;
    }
    if (mat.unlit) {
        m_chosen.clear();
        return kUnlit | textured;
    }
    int key = 0;
    const bool perPixel = chooseLights(item);
    if (perPixel && !m_chosen.empty()) {
        if (m_blending) {
            // See-through surfaces cannot take light in passes; per vertex will do.
            if (static_cast<int>(m_chosen.size()) > kMaxLightsPerDraw) m_chosen.resize(kMaxLightsPerDraw);
        } else {
            setAsideSmallLights(item, submesh, mat);
            if (!m_chosen.empty()) key |= kPixelLights;
            if (m_chosen.size() == 2) key |= kTwoLamps;
        }
    }
    if (!m_chosen.empty() && !(key & kPixelLights)) key |= kVertexLights;
    if (mat.glossiness > kMinGloss) key |= kGlossy;
    if (m_shadowMapLive) key |= kShadowMap;
    return key | fog | textured;
}

void GlRenderer::setAsideSmallLights(const Item& item, std::size_t submesh, const Material& mat) {
    // A lamp whose light covers a small part of the screen is added afterwards in its own
    // rectangle; the few that cover much of it shade the base pass per pixel.
    const float screen = static_cast<float>(m_viewport.z) * static_cast<float>(m_viewport.w);
    std::vector<int> wide;
    for (int l : m_chosen) {
        const glm::ivec4 r = lightRect(m_lights[static_cast<std::size_t>(l)]);
        const float area = static_cast<float>(r.z) * static_cast<float>(r.w);
        if (area <= 0.0f) continue;
        if (area < kAddedLightScreenShare * screen)
            m_added.push_back({&item, submesh, &mat, l});
        else if (static_cast<int>(wide.size()) < kMaxWideLights)
            wide.push_back(l);
    }
    m_chosen = std::move(wide);
}

void GlRenderer::setDrawUniforms(const Item& item, const Material& mat) {
    glUniformMatrix4fv(m_lit->uniform("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(m_lit->uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(item.normal));
    // Unlit surfaces show their colours as authored; lit ones take them as linear light.
    const glm::vec4 color =
        mat.unlit ? mat.color : glm::vec4(linearFromSrgb(glm::vec3(mat.color)), mat.color.a);
    const glm::vec3 emission = mat.unlit ? mat.emission : linearFromSrgb(mat.emission);
    glUniform4fv(m_lit->uniform("uColor"), 1, glm::value_ptr(color));
    glUniform2fv(m_lit->uniform("uUvScale"), 1, glm::value_ptr(mat.textureScale));
    glUniform3fv(m_lit->uniform("uEmission"), 1, glm::value_ptr(emission));
    glUniform1f(m_lit->uniform("uGlossiness"), std::clamp(mat.glossiness, 0.0f, 1.0f));
    glUniform1f(m_lit->uniform("uMetallic"), std::clamp(mat.metallic, 0.0f, 1.0f));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_cache.texture(mat.mainTexture));
}

bool GlRenderer::lightOnScreen(const PointLight& l) const {
    return sphereVisible(m_planes, l.position, l.range);
}

glm::ivec4 GlRenderer::lightRect(const PointLight& l) const {
    glm::vec2 lo(1.0f);
    glm::vec2 hi(-1.0f);
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 corner =
            l.position + l.range * glm::vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
        const glm::vec4 clip = m_camera.viewProj * glm::vec4(corner, 1.0f);
        // A corner behind the camera: the light may reach anywhere on the screen.
        if (clip.w <= 1e-3f) return m_viewport;
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    lo = glm::clamp(lo, glm::vec2(-1.0f), glm::vec2(1.0f));
    hi = glm::clamp(hi, glm::vec2(-1.0f), glm::vec2(1.0f));
    const glm::vec2 origin(m_viewport.x, m_viewport.y);
    const glm::vec2 extent(m_viewport.z, m_viewport.w);
    const glm::ivec2 a = glm::ivec2(glm::floor(origin + (lo * 0.5f + 0.5f) * extent));
    const glm::ivec2 b = glm::ivec2(glm::ceil(origin + (hi * 0.5f + 0.5f) * extent));
    return {a.x, a.y, std::max(0, b.x - a.x), std::max(0, b.y - a.y)};
}

void GlRenderer::drawAddedLights() {
    if (m_added.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    for (const Added& a : m_added) {
        const glm::ivec4 r = lightRect(m_lights[static_cast<std::size_t>(a.light)]);
        if (r.z <= 0 || r.w <= 0) continue;
        glScissor(r.x, r.y, r.z, r.w);
        drawItem(*a.item, a.submesh, *a.material, a.item->twoSided, a.light);
    }
    glScissor(m_viewport.x, m_viewport.y, m_viewport.z, m_viewport.w);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    m_added.clear();
}

void GlRenderer::drawCamera(Camera& cam, const Lighting& lighting, glm::ivec4 viewport) {
    beginCamera(cam, lighting, viewport);
    sortVisible();
    std::vector<SeeThrough> late = drawOpaque();
    drawAddedLights();
    drawSky(cam);
    drawShadows(cam);
    drawSeeThrough(late);
    drawFlares(m_camera.viewProj, m_camera.eye, {viewport.z, viewport.w});
    glBindVertexArray(0);
    // Unbound before the next frame draws into it.
    if (m_shadowMapLive) bindShadowMap(false);
}

void GlRenderer::drawSky(const Camera& cam) {
    const Lighting& l = m_camera.lighting;
    // Without haze nothing fades into the horizon and the clear colour is the whole sky; a map
    // looking down from above has no horizon.
    if (!cam.useSkyColor || !l.hasEnvironment || l.fogDensity <= 0.0f || cam.orthographic) return;
    m_sky->draw(m_camera.viewProj, m_camera.eye, l.fogColor, l.sky);
    m_stats.triangles += m_sky->triangles();
    ++m_stats.drawCalls;
    m_lit = nullptr;
}

void GlRenderer::drawShadows(const Camera& cam) {
    // Mirrors and the map are small and glanced at: their pixels go to the main view.
    if (cam.targetTexture) return;
    const Lighting& l = m_camera.lighting;
    // A shadow reaches no further from its caster than a low sun stretches it.
    m_visibleCasters.clear();
    const float reach = std::min(m_fogHides, kShadowDistance);
    for (const ShadowCaster& c : m_casters)
        if (glm::distance(m_camera.eye, c.center) - c.radius * kShadowReach <= reach &&
            sphereVisible(m_planes, c.center, c.radius * kShadowReach))
            m_visibleCasters.push_back(c);
    m_shadows->draw(m_visibleCasters, m_camera.viewProj, m_camera.eye, l.sunDirection, sunShare(l),
                    m_quality.shadows);
    m_stats.triangles += m_shadows->triangles();
    m_lit = nullptr;
}

void GlRenderer::beginCamera(Camera& cam, const Lighting& lighting, glm::ivec4 viewport) {
    m_viewport = viewport;
    const float aspect = static_cast<float>(viewport.z) / static_cast<float>(viewport.w);
    const glm::mat4 viewProj = cam.projectionMatrix(aspect) * cam.viewMatrix();
    m_planes = frustumPlanes(viewProj);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    glFrontFace(cam.invertCulling ? GL_CCW : GL_CW);

    m_camera = CameraUniforms{viewProj, cam.gameObject().position(), lighting, m_linear};
    m_smallestDrawn = cam.smallestDrawn;
    m_fogHides = lighting.fogDensity > 0.0f ? kFogOpaque / lighting.fogDensity
                                            : std::numeric_limits<float>::infinity();
    ++m_cameraStamp;
    m_lit = nullptr;
    bindShadowMap(m_shadowMapLive);
    bindEnvironmentMap();
}

void GlRenderer::bindEnvironmentMap() {
    glActiveTexture(GL_TEXTURE0 + kEnvMapUnit);
    glBindTexture(GL_TEXTURE_CUBE_MAP, m_envMap->texture());
    glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::bindShadowMap(bool on) {
    glActiveTexture(GL_TEXTURE0 + kShadowMapUnit);
    glBindTexture(GL_TEXTURE_2D, on ? m_shadowMap->texture() : 0);
    glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::sortVisible() {
    // Near things first, so the rasteriser's depth test throws away what they hide before shading it.
    m_order.clear();
    for (const Item& item : m_items) {
        const float distance = glm::distance(m_camera.eye, item.center);
        if (distance - item.radius > m_fogHides || item.radius < m_smallestDrawn ||
            !sphereVisible(m_planes, item.center, item.radius)) {
            ++m_stats.culled;
            continue;
        }
        m_order.push_back({&item, distance});
    }
    std::sort(m_order.begin(), m_order.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
}

const Material& GlRenderer::materialOf(const Item& item, std::size_t submesh) {
    static const Material kDefault;
    const Material* mat = item.ownMaterial.get();
    if (!mat && item.materials && !item.materials->empty())
        mat = (*item.materials)[std::min(submesh, item.materials->size() - 1)].get();
    return mat ? *mat : kDefault;
}

std::vector<GlRenderer::SeeThrough> GlRenderer::drawOpaque() {
    std::vector<SeeThrough> late;
    for (const auto& [itemPtr, itemDistance] : m_order) {
        const Item& item = *itemPtr;
        const std::size_t subs = item.submeshStarts ? item.submeshStarts->size() + 1 : 1;
        for (std::size_t s = 0; s < subs; ++s) {
            const Material& mat = materialOf(item, s);
            if (mat.transparent || mat.color.a < 1.0f)
                late.push_back({&item, s, &mat, itemDistance});
            else {
                drawItem(item, s, mat, item.twoSided);
                if (m_software && m_stats.drawCalls % kSoftwareFlushDraws == 0) glFlush();
            }
        }
        if (item.overlay) late.push_back({&item, kWholeMesh, item.overlay, itemDistance});
    }
    return late;
}

void GlRenderer::drawSeeThrough(std::vector<SeeThrough>& late) {
    // See-through surfaces last, far to near, over what they cover.
    std::stable_sort(late.begin(), late.end(),
                     [](const SeeThrough& a, const SeeThrough& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    m_blending = true;
    for (const SeeThrough& l : late) {
        // An overlay lies on the very triangles it covers: pulled a hair towards the camera, it
        // wins the depth test everywhere instead of flickering with the surface beneath.
        const bool overlay = l.submesh == kWholeMesh;
        if (overlay) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -1.0f);
        }
        drawItem(*l.item, l.submesh, *l.material, l.item->twoSided);
        if (overlay) glDisable(GL_POLYGON_OFFSET_FILL);
    }
    m_blending = false;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::drawFlares(const glm::mat4& viewProj, const glm::vec3& eye, glm::ivec2 vpSize) {
    std::vector<float> v;
    for (const auto& l : m_lights)
        if (l.flare) addFlare(l, viewProj, eye, vpSize, v);
    if (v.empty()) return;
    m_flare->use();
    glBindVertexArray(m_flareVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_flareVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / kFlareVertexFloats));
    ++m_stats.drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    m_lit = nullptr;
}

void GlRenderer::addFlare(const PointLight& l, const glm::mat4& viewProj, const glm::vec3& eye,
                          glm::ivec2 vpSize, std::vector<float>& v) {
    const glm::vec4 clip = viewProj * glm::vec4(l.position, 1.0f);
    if (clip.w <= 0.0f) return;
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    if (std::abs(ndc.x) > kFlareScreenMargin || std::abs(ndc.y) > kFlareScreenMargin || ndc.z > 1.0f) return;
    // A spot seen from behind its cone does not dazzle.
    float facing = 1.0f;
    if (l.cosOuter > -1.5f)
        facing = glm::smoothstep(l.cosOuter - 0.3f, l.cosInner,
                                 glm::dot(l.direction, glm::normalize(eye - l.position)));
    if (facing <= 0.0f) return;
    const float distance = glm::distance(eye, l.position);
    // Sized in pixels of a 720-line view; every flare pixel is blended, so they stay small.
    const float pixels =
        std::clamp(34.0f * std::sqrt(l.intensity) * 12.0f / (distance + 12.0f), 3.0f, 90.0f) *
        static_cast<float>(vpSize.y) / 720.0f;
    const glm::vec2 half(pixels / vpSize.x, pixels / vpSize.y);
    // Nudged towards the camera so the lamp's own glass does not hide its glow.
    const glm::vec3 c(ndc.x, ndc.y, ndc.z - 0.002f);
    const glm::vec3 col = glm::min(l.color / std::max(l.intensity, 1e-3f), glm::vec3(1.0f));
    // A round glow and a thin horizontal streak through it.
    addFlareQuad(v, c, half, glm::vec4(col, 0.9f * facing));
    addFlareQuad(v, c, glm::vec2(half.x * 3.0f, half.y * 0.12f), glm::vec4(col, 0.5f * facing));
}

}  // namespace gd
