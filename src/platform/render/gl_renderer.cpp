#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/scene.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/text_raster.h"
#include "platform/ui/widgets.h"

namespace gd {

namespace {

const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec2 uUvScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvScale;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec3 uEmission;
uniform float uGlossiness;
uniform float uMetallic;
uniform int uUnlit;
uniform vec3 uEye;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uSkyColor;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uLightCount;
uniform vec4 uLightPosRange[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDirCone[8];
layout(location = 0) out vec4 fragColor;

float specular(vec3 n, vec3 l, vec3 v, float shininess) {
    vec3 h = normalize(l + v);
    return pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.0;
}

void main() {
    vec4 base = uColor * vColor * texture(uMainTex, vUv);
    if (uUnlit == 1) {
        fragColor = vec4(base.rgb + uEmission, base.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-4);
    float shininess = exp2(1.0 + 7.0 * uGlossiness);
    float specStrength = 0.6 * uGlossiness;
    vec3 specColor = mix(vec3(0.04 + 0.4 * uGlossiness), base.rgb, uMetallic);
    vec3 diffuseColor = base.rgb * (1.0 - 0.9 * uMetallic);

    vec3 l = -uSunDirection;
    float ndl = max(dot(n, l), 0.0);
    // Light from the sky above is stronger than what the ground throws back.
    vec3 light = uAmbient * mix(0.55, 1.15, n.y * 0.5 + 0.5) * diffuseColor;
    // Glossy paint mirrors the sky at grazing angles.
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0);
    light += uSkyColor * specColor * fresnel * uGlossiness * 0.8;
    light += uSunColor * (diffuseColor * ndl + specColor * specular(n, l, v, shininess) * ndl * specStrength);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 d = uLightPosRange[i].xyz - vWorld;
        float range = uLightPosRange[i].w;
        float len = length(d);
        vec3 ld = d / max(len, 1e-4);
        float fall = clamp(1.0 - (len * len) / (range * range), 0.0, 1.0);
        fall = fall * fall / (1.0 + 0.25 * len * len);
        float cosOuter = uLightDirCone[i].w;
        if (cosOuter > -1.5) {
            float cosAngle = dot(-ld, uLightDirCone[i].xyz);
            fall *= smoothstep(cosOuter, uLightColor[i].w, cosAngle);
        }
        float nl = max(dot(n, ld), 0.0);
        light += uLightColor[i].rgb * fall * (diffuseColor * nl + specColor * specular(n, ld, v, shininess) * nl * specStrength);
    }
    vec3 color = light + uEmission;
    if (uFogDensity > 0.0) {
        float f = exp(-pow(uFogDensity * dist, 2.0));
        color = mix(uFogColor, color, f);
    }
    // A soft shoulder instead of a hard clip, so sunlit white paint keeps its shape.
    vec3 over = max(color - vec3(0.8), vec3(0.0));
    color = min(color, vec3(0.8)) + 0.2 * (vec3(1.0) - exp(-over / 0.2));
    fragColor = vec4(color, base.a);
}
)";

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

float maxScale(const glm::mat4& m) {
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// Components on the camera's own object take its hooks, as they would in the engine we mimic.
template <class Fn>
void cameraHooks(Camera& camera, Fn fn) {
    for (auto& c : camera.gameObject().components())
        if (c->isActiveAndEnabled()) fn(*c);
}

}  // namespace

struct GlRenderer::Item {
    const GpuCache::MeshEntry* gpu = nullptr;
    const Mesh* mesh = nullptr;
    const std::vector<std::shared_ptr<Material>>* materials = nullptr;
    const std::vector<std::uint32_t>* submeshStarts = nullptr;
    std::shared_ptr<Material> ownMaterial;  // text meshes carry their own
    glm::mat4 model{1.0f};
    glm::mat3 normal{1.0f};
    glm::vec3 center{0.0f};
    float radius = 0.0f;
    bool twoSided = false;
};

struct GlRenderer::PointLight {
    glm::vec3 position;
    float range;
    glm::vec3 color;
    glm::vec3 direction;
    float cosOuter;  // below -1.5 for point lights
    float cosInner;
    bool flare;
    float intensity;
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
    }
    if (env) {
        out.hasEnvironment = true;
        out.ambient = env->ambientColor * glm::mix(0.05f, 1.0f, day);
        out.sky = glm::mix(glm::vec3(0.01f, 0.015f, 0.04f), env->skyColor, day);
        out.fogColor = env->fogColor * glm::mix(0.05f, 1.0f, day);
        out.fogDensity = env->fogDensity;
    } else {
        out.ambient = glm::vec3(0.35f, 0.38f, 0.45f) * glm::mix(0.05f, 1.0f, day);
    }
    return out;
}

GlRenderer::GlRenderer(GpuCache& cache, TextRaster* text, bool gles) : m_cache(cache), m_text(text) {
    m_lit = std::make_unique<GlProgram>(kLitVertex, kLitFragment, gles);
    m_flare = std::make_unique<GlProgram>(kFlareVertex, kFlareFragment, gles);
    glGenVertexArrays(1, &m_flareVao);
    glGenBuffers(1, &m_flareVbo);
    glBindVertexArray(m_flareVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_flareVbo);
    const GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    MeshBuilder b;
    b.quad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
    m_textQuad = b.build();
}

GlRenderer::~GlRenderer() {
    glDeleteVertexArrays(1, &m_flareVao);
    glDeleteBuffers(1, &m_flareVbo);
}

bool GlRenderer::ok() const { return m_lit->ok() && m_flare->ok(); }

const std::string& GlRenderer::error() const { return m_lit->ok() ? m_flare->error() : m_lit->error(); }

void GlRenderer::renderCameras(Scene& scene, GLuint framebuffer, glm::ivec2 size) {
    m_stats = RenderStats{};
    const Lighting lighting = sceneLighting(scene);

    // Everything to draw, with world bounds, once for all cameras.
    m_items.clear();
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
        m_items.push_back(std::move(it));
    }
    if (m_text) {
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
            auto mat = std::make_shared<Material>();
            mat->color = t->color;
            mat->mainTexture = tex;
            mat->transparent = true;
            mat->glossiness = 0.0f;
            it.ownMaterial = mat;
            it.model = glm::scale(glm::translate(t->gameObject().worldMatrix(), glm::vec3(x, 0, 0)),
                                  glm::vec3(w, h, 1));
            it.normal = glm::inverseTranspose(glm::mat3(it.model));
            it.center = glm::vec3(it.model[3]);
            it.radius = 0.5f * std::sqrt(w * w + h * h) * maxScale(t->gameObject().worldMatrix());
            it.twoSided = true;
            m_items.push_back(std::move(it));
        }
    }
    m_lights.clear();
    for (Light* l : scene.all<Light>()) {
        if (l->type == LightType::Directional) continue;
        const GameObject& o = l->gameObject();
        PointLight p;
        p.position = o.position();
        p.range = std::max(l->range, 0.01f);
        p.color = l->color * l->intensity;
        p.direction = glm::normalize(o.forward());
        p.intensity = l->intensity;
        p.flare = l->flare;
        if (l->type == LightType::Spot) {
            const float half = glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f);
            p.cosOuter = std::cos(half);
            p.cosInner = std::cos(half * 0.8f);
        } else {
            p.cosOuter = -2.0f;
            p.cosInner = 1.0f;
        }
        m_lights.push_back(p);
    }

    std::vector<Camera*> cameras = scene.all<Camera>();
    // Target textures first, so screen cameras and the UI show this frame's mirror and map.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) {
        const bool ta = a->targetTexture != nullptr;
        const bool tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    for (Camera* cam : cameras) {
        if (!cam->isActiveAndEnabled()) continue;
        cameraHooks(*cam, [](Component& c) { c.onPreCull(); });
        glm::ivec2 vpSize;
        glm::ivec4 vp;
        if (cam->targetTexture) {
            const auto& target = m_cache.renderTarget(cam->targetTexture, cam->targetSize);
            glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
            vp = {0, 0, target.size.x, target.size.y};
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            const glm::vec4 r = glm::clamp(cam->viewport, glm::vec4(0.0f), glm::vec4(1.0f));
            vp = {static_cast<int>(r.x * size.x), static_cast<int>(r.y * size.y),
                  static_cast<int>(r.z * size.x), static_cast<int>(r.w * size.y)};
        }
        vpSize = {std::max(vp.z, 1), std::max(vp.w, 1)};
        glViewport(vp.x, vp.y, vpSize.x, vpSize.y);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y, vpSize.x, vpSize.y);
        const glm::vec3 clear =
            (cam->useSkyColor && lighting.hasEnvironment) ? lighting.sky : glm::vec3(cam->clearColor);
        glClearColor(clear.r, clear.g, clear.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        cameraHooks(*cam, [](Component& c) { c.onPreRender(); });
        drawCamera(*cam, lighting, vpSize);
        cameraHooks(*cam, [](Component& c) { c.onPostRender(); });
        glDisable(GL_SCISSOR_TEST);
        ++m_stats.cameras;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    glFrontFace(GL_CW);
}

void GlRenderer::chooseLights(const Item& item) {
    m_chosen.clear();
    for (int i = 0; i < static_cast<int>(m_lights.size()); ++i) {
        const auto& l = m_lights[i];
        if (glm::distance(l.position, item.center) < l.range + item.radius) m_chosen.push_back(i);
    }
    if (static_cast<int>(m_chosen.size()) > kMaxLightsPerDraw) {
        std::partial_sort(m_chosen.begin(), m_chosen.begin() + kMaxLightsPerDraw, m_chosen.end(),
                          [&](int a, int b) {
                              return glm::distance(m_lights[a].position, item.center) / m_lights[a].range <
                                     glm::distance(m_lights[b].position, item.center) / m_lights[b].range;
                          });
        m_chosen.resize(kMaxLightsPerDraw);
    }
    std::array<glm::vec4, kMaxLightsPerDraw> pos{};
    std::array<glm::vec4, kMaxLightsPerDraw> col{};
    std::array<glm::vec4, kMaxLightsPerDraw> dir{};
    for (std::size_t k = 0; k < m_chosen.size(); ++k) {
        const auto& l = m_lights[m_chosen[k]];
        pos[k] = glm::vec4(l.position, l.range);
        col[k] = glm::vec4(l.color, l.cosInner);
        dir[k] = glm::vec4(l.direction, l.cosOuter);
    }
    glUniform1i(m_lit->uniform("uLightCount"), static_cast<GLint>(m_chosen.size()));
    if (!m_chosen.empty()) {
        glUniform4fv(m_lit->uniform("uLightPosRange"), kMaxLightsPerDraw, glm::value_ptr(pos[0]));
        glUniform4fv(m_lit->uniform("uLightColor"), kMaxLightsPerDraw, glm::value_ptr(col[0]));
        glUniform4fv(m_lit->uniform("uLightDirCone"), kMaxLightsPerDraw, glm::value_ptr(dir[0]));
    }
}

void GlRenderer::drawItem(const Item& item, std::size_t submesh, const Material& mat, bool twoSided) {
    GLsizei first = 0;
    GLsizei count = item.gpu->indexCount;
    const auto& starts = *item.submeshStarts;
    if (!starts.empty()) {
        first = submesh == 0 ? 0 : static_cast<GLsizei>(starts[submesh - 1]);
        const GLsizei end =
            submesh < starts.size() ? static_cast<GLsizei>(starts[submesh]) : item.gpu->indexCount;
        first = std::min(first, item.gpu->indexCount);
        count = std::max(0, std::min(end, item.gpu->indexCount) - first);
    }
    if (count <= 0) return;
    if (twoSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glUniformMatrix4fv(m_lit->uniform("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(m_lit->uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(item.normal));
    glUniform4fv(m_lit->uniform("uColor"), 1, glm::value_ptr(mat.color));
    glUniform2fv(m_lit->uniform("uUvScale"), 1, glm::value_ptr(mat.textureScale));
    glUniform3fv(m_lit->uniform("uEmission"), 1, glm::value_ptr(mat.emission));
    glUniform1f(m_lit->uniform("uGlossiness"), std::clamp(mat.glossiness, 0.0f, 1.0f));
    glUniform1f(m_lit->uniform("uMetallic"), std::clamp(mat.metallic, 0.0f, 1.0f));
    glUniform1i(m_lit->uniform("uUnlit"), mat.unlit ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_cache.texture(mat.mainTexture));
    if (!mat.unlit) chooseLights(item);
    glBindVertexArray(item.gpu->vao);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(first) * sizeof(std::uint32_t)));
    ++m_stats.drawCalls;
    m_stats.triangles += static_cast<std::size_t>(count / 3);
}

void GlRenderer::drawCamera(Camera& cam, const Lighting& lighting, glm::ivec2 vpSize) {
    const float aspect = static_cast<float>(vpSize.x) / static_cast<float>(vpSize.y);
    glm::mat4 proj = cam.projectionMatrix(aspect);
    if (cam.mirrorX) proj = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) * proj;
    const glm::mat4 viewProj = proj * cam.viewMatrix();
    const auto planes = frustumPlanes(viewProj);
    const glm::vec3 eye = cam.gameObject().position();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    glFrontFace(cam.invertCulling ? GL_CCW : GL_CW);

    m_lit->use();
    glUniformMatrix4fv(m_lit->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(m_lit->uniform("uEye"), 1, glm::value_ptr(eye));
    glUniform3fv(m_lit->uniform("uSunDirection"), 1, glm::value_ptr(lighting.sunDirection));
    glUniform3fv(m_lit->uniform("uSunColor"), 1, glm::value_ptr(lighting.sunColor));
    glUniform3fv(m_lit->uniform("uAmbient"), 1, glm::value_ptr(lighting.ambient));
    glUniform3fv(m_lit->uniform("uSkyColor"), 1, glm::value_ptr(lighting.sky));
    glUniform3fv(m_lit->uniform("uFogColor"), 1, glm::value_ptr(lighting.fogColor));
    glUniform1f(m_lit->uniform("uFogDensity"), lighting.fogDensity);
    glUniform1i(m_lit->uniform("uMainTex"), 0);

    static const Material kDefault;
    struct Late {
        const Item* item;
        std::size_t submesh;
        const Material* material;
        float distance;
    };
    std::vector<Late> late;
    for (const Item& item : m_items) {
        if (!sphereVisible(planes, item.center, item.radius)) {
            ++m_stats.culled;
            continue;
        }
        const std::size_t subs = item.submeshStarts ? item.submeshStarts->size() + 1 : 1;
        for (std::size_t s = 0; s < subs; ++s) {
            const Material* mat = item.ownMaterial.get();
            if (!mat && item.materials && !item.materials->empty())
                mat = (*item.materials)[std::min(s, item.materials->size() - 1)].get();
            if (!mat) mat = &kDefault;
            if (mat->transparent || mat->color.a < 1.0f) {
                late.push_back({&item, s, mat, glm::distance(eye, item.center)});
                continue;
            }
            drawItem(item, s, *mat, item.twoSided);
        }
    }
    // See-through surfaces last, far to near, over what they cover.
    std::stable_sort(late.begin(), late.end(),
                     [](const Late& a, const Late& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Late& l : late) drawItem(*l.item, l.submesh, *l.material, l.item->twoSided);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    drawFlares(viewProj, eye, vpSize);
    glBindVertexArray(0);
}

void GlRenderer::drawFlares(const glm::mat4& viewProj, const glm::vec3& eye, glm::ivec2 vpSize) {
    std::vector<float> v;
    auto quad = [&](glm::vec3 c, glm::vec2 half, glm::vec4 color) {
        const glm::vec2 corners[6] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
        for (const auto& k : corners) {
            v.insert(v.end(), {c.x + k.x * half.x, c.y + k.y * half.y, c.z, k.x, k.y, color.r, color.g,
                               color.b, color.a});
        }
    };
    for (const auto& l : m_lights) {
        if (!l.flare) continue;
        const glm::vec4 clip = viewProj * glm::vec4(l.position, 1.0f);
        if (clip.w <= 0.0f) continue;
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        if (std::abs(ndc.x) > 1.2f || std::abs(ndc.y) > 1.2f || ndc.z > 1.0f) continue;
        // A spot seen from behind its cone does not dazzle.
        float facing = 1.0f;
        if (l.cosOuter > -1.5f)
            facing = glm::smoothstep(l.cosOuter - 0.3f, l.cosInner,
                                     glm::dot(l.direction, glm::normalize(eye - l.position)));
        if (facing <= 0.0f) continue;
        const float distance = glm::distance(eye, l.position);
        const float pixels =
            std::clamp(90.0f * std::sqrt(l.intensity) * 10.0f / (distance + 10.0f), 6.0f, 220.0f);
        const glm::vec2 half(pixels / vpSize.x, pixels / vpSize.y);
        // Nudged towards the camera so the lamp's own glass does not hide its glow.
        const glm::vec3 c(ndc.x, ndc.y, ndc.z - 0.002f);
        const glm::vec3 col = glm::min(l.color / std::max(l.intensity, 1e-3f), glm::vec3(1.0f));
        quad(c, half, glm::vec4(col, 0.9f * facing));
        quad(c, glm::vec2(half.x * 3.0f, half.y * 0.12f), glm::vec4(col, 0.5f * facing));
    }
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
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 9));
    ++m_stats.drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    m_lit->use();
}

}  // namespace gd
