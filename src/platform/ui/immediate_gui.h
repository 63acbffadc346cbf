#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/scene.h"
#include "platform/ui/widgets.h"

namespace gd {

struct Texture;

/// How an immediate-mode label looks.
struct GuiStyle {
    float fontSize = 24.0f;  ///< window pixels
    glm::vec4 color{1.0f};
    TextAlign align = TextAlign::Left;
    bool bold = false;
    glm::vec4 background{0.0f};  ///< a panel behind the text when alpha > 0
};

/// Immediate-mode drawing for `onGui`: what components ask for this frame, drawn over the UI.
/// Reach it with `scene().service<ImmediateGui>()`. Rectangles are x, y, width, height in window
/// pixels from the top-left.
class ImmediateGui final : public SceneService {
  public:
    explicit ImmediateGui(Scene&) {}
    /// One drawing request.
    struct Command {
        glm::vec4 rect{0.0f};
        std::string text;  ///< empty for a plain box
        GuiStyle style;
    };
    /// Text in a rectangle.
    void label(const glm::vec4& rect, const std::string& text, const GuiStyle& style = {});
    /// A filled rectangle.
    void box(const glm::vec4& rect, const glm::vec4& color);
    /// The window's size in pixels, so components can place things.
    glm::ivec2 screenSize{1280, 720};
    /// This frame's requests, in order.
    const std::vector<Command>& commands() const { return m_commands; }
    /// Forgets them (before the next onGui round).
    void clear() { m_commands.clear(); }

  private:
    std::vector<Command> m_commands;
};

/// The scene's named pictures that `Image::picture` refers to.
class UiPictures final : public SceneService {
  public:
    explicit UiPictures(Scene&) {}
    /// Names a picture.
    void add(const std::string& name, std::shared_ptr<Texture> picture) {
        m_painters.erase(name);
        m_pictures[name] = std::move(picture);
    }
    /// Names a picture painted the first time it is looked up: a scene may name many that a run
    /// never shows (every car's steering wheel), and a headless run shows none.
    void addPainted(const std::string& name, std::function<std::shared_ptr<Texture>()> paint) {
        m_pictures.erase(name);
        m_painters[name] = std::move(paint);
    }
    /// The picture, or null.
    std::shared_ptr<Texture> find(const std::string& name) const {
        if (auto it = m_pictures.find(name); it != m_pictures.end()) return it->second;
        auto painter = m_painters.find(name);
        if (painter == m_painters.end()) return nullptr;
        auto picture = painter->second();
        m_painters.erase(painter);
        m_pictures[name] = picture;
        return picture;
    }

  private:
    mutable std::unordered_map<std::string, std::shared_ptr<Texture>> m_pictures;
    mutable std::unordered_map<std::string, std::function<std::shared_ptr<Texture>()>> m_painters;
};

}  // namespace gd
