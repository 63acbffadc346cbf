/*
 * Lights a scene and makes plain materials, keeping no state between calls.
 */
#include "content/meshes.h"

#include "platform/core/scene.h"

namespace gd::meshes {

Environment& sunAndSky(Scene& scene, const glm::vec3& sunEulerDegrees, float intensity,
                       const glm::vec3& ambient) {
    GameObject& sun = scene.createObject("Sun");
    sun.setLocalEulerDegrees(sunEulerDegrees);
    auto& light = sun.addComponent<Light>();
    light.type = LightType::Directional;
    light.intensity = intensity;
    auto& e = scene.createObject("Environment").addComponent<Environment>();
    // The Environment points at this very Light, so the sun has to be made first.
    e.sun = Ref<Light>(light);
    e.ambientColor = ambient;
    return e;
}

// Each call allocates a separate material, so changing one leaves others of the same name alone.
std::shared_ptr<Material> material(const std::string& name, const glm::vec4& color, float glossiness) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    m->glossiness = glossiness;
    return m;
}

}  // namespace gd::meshes
