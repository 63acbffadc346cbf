#include "scenes/car_templates.h"

#include <string>

#include "platform/core/scene.h"
#include "scenes/car_catalogue.h"
#include "scenes/meshes.h"

namespace gd {

GameObject& buildCarTemplate(Scene& scene, int slot) {
    const CarInfo& info = carInfo(slot);
    GameObject& car = scene.createTemplate("Vehicle" + std::to_string(slot));
    car.setTag("Player");

    // Shared materials: the shops recolour these and every copy follows.
    auto paint = meshes::material("Body" + std::to_string(slot), info.paint, 0.8f);
    auto glass = meshes::material("Windows" + std::to_string(slot), {0.1f, 0.12f, 0.15f, 0.7f}, 0.95f);
    glass->transparent = true;
    auto tyre = meshes::material("Tyre", {0.06f, 0.06f, 0.06f, 1}, 0.1f);

    const bool tall = info.style == BodyStyle::Suv || info.style == BodyStyle::CoupeSuv;
    const float length = info.style == BodyStyle::SmallElectric ? 3.7f : tall ? 4.7f : 4.5f;
    const float bodyH = tall ? 0.85f : 0.65f;
    const float ride = tall ? 0.45f : 0.32f;

    GameObject& body = scene.createObject("Body", &car);
    auto& br = body.addComponent<MeshRenderer>();
    br.mesh = meshes::box({1.8f, bodyH, length}, {0, ride + bodyH * 0.5f, 0});
    br.materials = {paint};

    GameObject& cabin = scene.createObject("Windows", &car);
    auto& cr = cabin.addComponent<MeshRenderer>();
    cr.mesh = meshes::box({1.6f, 0.5f, length * 0.5f}, {0, ride + bodyH + 0.25f, -0.1f});
    cr.materials = {glass};

    const char* wheels[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        GameObject& w = scene.createObject(wheels[i], &car);
        w.setLocalPosition({i % 2 == 0 ? -0.82f : 0.82f, 0.34f, i < 2 ? length * 0.32f : -length * 0.32f});
        auto& wr = w.addComponent<MeshRenderer>();
        wr.mesh = meshes::box({0.26f, 0.68f, 0.68f});
        wr.materials = {tyre};
    }
    return car;
}

}  // namespace gd
