#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "platform/render/render_quality.h"

namespace gd {

class AdsService;
class Engine;
class NoticeBoard;
class SaveStore;

/// How the game's window runs.
struct WindowAppOptions {
    glm::ivec2 size{1280, 720};
    bool fullscreen = false;
    bool dev = false;              ///< developer aids: frame-time overlay shown from the start
    bool pauseOnFocusLoss = true;  ///< stop the game while another window has the focus
    bool gles = false;             ///< a GLES 3 context, as on Android
    /// --render-scale: the 3D resolution as a fraction of the window's, over the quality's own
    std::optional<float> renderScale;
    /// --quality low|default|high: it wins over the player's saved choice
    std::optional<RenderQuality> quality;
    std::string script;        ///< the name of the script to play instead of the player
    std::string scriptText;    ///< that script's text
    long frames = -1;          ///< stop after this many frames (smoke tests); -1 plays until closed
    bool frameReport = false;  ///< print the frame-time figures of the whole run at the end
    bool framePhases = false;  ///< and where the time went (--frame-phases; it slows the frames)
};

/// The command-line help for the window's options.
extern const char* const kWindowUsage;

/// Reads a window option at argv[i] (moving `i` past its value). Returns 1 when it was one, 0
/// when `argv[i]` is some other option, -1 for a bad value (the reason in `error`).
int parseWindowOption(int argc, char** argv, int& i, WindowAppOptions& options, std::string& error);

/// The quality the window starts with: the command line's, else the player's saved level
/// (`RenderQuality::level`), with --render-scale over either's 3D resolution.
RenderQuality startingQuality(const WindowAppOptions& options, int savedLevel);

/// Where the "F1: controls" hint sits in a window of this size: x, y from the top-left, width,
/// height, in window pixels.
glm::vec4 helpHintRect(glm::vec2 window);

/// Runs the game in a window until it is closed (or the script ends), with the save's notices
/// drawn over every scene; returns the exit code.
int runWindowApp(Engine& engine, AdsService& ads, SaveStore& store, NoticeBoard& notices,
                 const WindowAppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace gd
