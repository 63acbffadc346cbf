#pragma once

#include <optional>
#include <string>

namespace gd {

/// How shadows are drawn.
enum class ShadowQuality {
    Off,
    Contact,    ///< a soft dark patch under each small object (cars, trees)
    Projected,  ///< the contact patches and every caster flattened onto its ground along the sun
    Map,        ///< the contact patches and a depth map from the sun over the near view: shadows on anything
};

/// What the renderer spends on a frame: one struct an options panel or a flag sets.
struct RenderQuality {
    ShadowQuality shadows = ShadowQuality::Projected;
    /// Samples per pixel of the window (0 or 1: no anti-aliasing). Read when the window opens.
    int antiAliasing = 0;
    /// The 3D picture's share of the window's resolution (0.5..1), under a sharp UI.
    float renderScale = 1.0f;

    /// Weak machines: contact shadows only, no anti-aliasing, fewer pixels.
    static RenderQuality low() { return {ShadowQuality::Contact, 0, 0.75f}; }
    /// What the game starts with: holds 60 fps on two cores of a software rasteriser.
    static RenderQuality standard() { return {}; }
    /// Smooth edges and shadows that fall on anything, cars and walls too, on top of the default.
    static RenderQuality high() { return {ShadowQuality::Map, 4, 1.0f}; }
    /// The presets by number, as the options panel saves them: 0 low, 1 default, 2 high (any
    /// other number: the default).
    static RenderQuality level(int n) { return n == 0 ? low() : n == 2 ? high() : standard(); }
    bool operator==(const RenderQuality&) const = default;
    /// "low", "default" or "high"; nothing for another name.
    static std::optional<RenderQuality> named(const std::string& name) {
        if (name == "low") return low();
        if (name == "default") return standard();
        if (name == "high") return high();
        return std::nullopt;
    }
};

}  // namespace gd
