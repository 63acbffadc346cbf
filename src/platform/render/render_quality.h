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

/// How the edges of the 3D picture are smoothed.
enum class AntiAliasing {
    Off,
    Post,   ///< one cheap pass over the finished picture that blends across the edges it finds
    Msaa4,  ///< four samples per pixel: exact, but more than doubles a software rasteriser's frame
};

/// What the renderer spends on a frame: one struct an options panel or a flag sets.
struct RenderQuality {
    ShadowQuality shadows = ShadowQuality::Projected;
    /// How the 3D picture's edges are smoothed; the view follows a change from the next frame.
    AntiAliasing antiAliasing = AntiAliasing::Post;
    /// The 3D picture's share of the window's resolution (0.5..1), under a sharp UI.
    float renderScale = 1.0f;

    /// Weak machines: contact shadows only, no anti-aliasing, fewer pixels.
    static RenderQuality low() { return {ShadowQuality::Contact, AntiAliasing::Off, 0.75f}; }
    /// What the game starts with: holds 60 fps on two cores of a software rasteriser.
    static RenderQuality standard() { return {}; }
    /// Exact edges and shadows that fall on anything, cars and walls too, on top of the default.
    static RenderQuality high() { return {ShadowQuality::Map, AntiAliasing::Msaa4, 1.0f}; }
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
