#pragma once

#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// How the game hands a web address to the device, shared by every scene of a run. The window
/// sets it to the desktop's opener; headless runs leave it empty, so scripts and tests never
/// start a browser.
struct LinkOpener {
    /// Opens `url`; false with the reason in `error` when it could not.
    std::function<bool(const std::string& url, std::string& error)> open;
};

/// The menu's five outside pages. The addresses are build settings (GD_LINK_...).
class OpenLinks final : public ComponentT<OpenLinks> {
  public:
    void OpenPrivacyPolicy();
    void OpenMoreGames();
    void OpenFB();
    void OpenInstagram();
    void OpenYouTube();

    static void describe(TypeBuilder<OpenLinks>& t);

  private:
    void open(const char* url);
};

/// The garage's LINKS control: shows and hides the panel holding the link controls.
class LinksMenu final : public ComponentT<LinksMenu> {
  public:
    ObjectRef LinksPanel;

    void ToggleLinks();

    static void describe(TypeBuilder<LinksMenu>& t);
};

}  // namespace gd
