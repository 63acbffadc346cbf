/*
 * Gives materials access to their properties by name and cameras their matrices. The two viewport
 * conversions are built on projectionMatrix() and viewMatrix(), so a custom projection affects
 * them as well. The aspect is passed in on each call, and a round trip needs the same one both
 * ways.
 */
#include "platform/render/render_types.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/object.h"

namespace gd {

// Unknown names are ignored, and getFloat() answers 0 for them, the same as for a property set to
// 0.
void Material::setFloat(const std::string& property, float v) {
    if (property == "_Glossiness")
        glossiness = v;
    else if (property == "_Metallic")
        metallic = v;
}

float Material::getFloat(const std::string& property) const {
    if (property == "_Glossiness") return glossiness;
    if (property == "_Metallic") return metallic;
    return 0.0f;
}

void Material::setTexture(const std::string& property, std::shared_ptr<Texture> t) {
    if (property == "_MainTex") mainTexture = std::move(t);
}

glm::mat4 Camera::viewMatrix() const {
    const GameObject& o = gameObject();
    const glm::vec3 eye = o.position();
    // Left-handed, so that +X is to the right of a camera looking along +Z.
    return glm::lookAtLH(eye, eye + o.forward(), o.up());
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // A custom matrix is used as it is: aspect, field of view and clip distances have no effect on
    // it.
    return m_customProjection ? *m_customProjection : derivedProjectionMatrix(aspect);
}

glm::mat4 Camera::derivedProjectionMatrix(float aspect) const {
    if (orthographic) {
        // Half the view's height: size 5 at aspect 1.6 shows x from -8 to 8 and y from -5 to 5.
        const float h = orthographicSize;
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearClip, farClip);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec3 Camera::worldToViewportPoint(const glm::vec3& world, float aspect) const {
    const glm::vec4 clip = projectionMatrix(aspect) * viewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Maps -1..1 to 0..1, so ndc.x = 0.5 becomes 0.75. With a perspective projection clip.w is the
    // depth along the view axis, negative behind the camera.
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, clip.w};
}

glm::vec3 Camera::viewportToWorldPoint(const glm::vec3& vp, float aspect) const {
    const glm::mat4 inv = glm::inverse(projectionMatrix(aspect) * viewMatrix());
    // Find the NDC depth of the requested distance along the view axis.
    const glm::vec4 nearP = inv * glm::vec4(vp.x * 2 - 1, vp.y * 2 - 1, -1.0f, 1.0f);
    const glm::vec4 farP = inv * glm::vec4(vp.x * 2 - 1, vp.y * 2 - 1, 1.0f, 1.0f);
    const glm::vec3 a = glm::vec3(nearP) / nearP.w;
    const glm::vec3 b = glm::vec3(farP) / farP.w;
    const glm::vec3 dir = glm::normalize(b - a);
    const glm::vec3 eye = gameObject().position();
    const float along = glm::dot(dir, gameObject().forward());
    // vp.z is measured along the forward axis, so a slanted ray must go further: depth 10 with
    // along = 0.8 means 12.5 along dir. The fallback to 1 avoids dividing by almost nothing.
    return eye + dir * (vp.z / (along > 1e-6f ? along : 1.0f));
}

}  // namespace gd
