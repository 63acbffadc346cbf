#include "garage/open_links.h"

#include "platform/core/engine.h"

// The addresses are build settings, given by CMake from its GD_LINK_... cache entries.
#if !defined(GD_LINK_PRIVACY_POLICY) || !defined(GD_LINK_MORE_GAMES) || !defined(GD_LINK_FACEBOOK) || \
    !defined(GD_LINK_INSTAGRAM) || !defined(GD_LINK_YOUTUBE)
#error "the GD_LINK_... addresses must be defined by the build"
#endif

namespace gd {

void OpenLinks::OpenPrivacyPolicy() { open(GD_LINK_PRIVACY_POLICY); }
void OpenLinks::OpenMoreGames() { open(GD_LINK_MORE_GAMES); }
void OpenLinks::OpenFB() { open(GD_LINK_FACEBOOK); }
void OpenLinks::OpenInstagram() { open(GD_LINK_INSTAGRAM); }
void OpenLinks::OpenYouTube() { open(GD_LINK_YOUTUBE); }

void OpenLinks::open(const char* url) {
    log().debug(std::string("open link: ") + url);
    const LinkOpener& opener = engine().shared<LinkOpener>();
    if (!opener.open) return;
    // A page that does not open is no reason to stop the game; the log says why.
    std::string error;
    if (!opener.open(url, error)) log().debug("open link failed: " + error);
}

void OpenLinks::describe(TypeBuilder<OpenLinks>& t) {
    t.op("OpenPrivacyPolicy", [](OpenLinks& l) { l.OpenPrivacyPolicy(); });
    t.op("OpenMoreGames", [](OpenLinks& l) { l.OpenMoreGames(); });
    t.op("OpenFB", [](OpenLinks& l) { l.OpenFB(); });
    t.op("OpenInstagram", [](OpenLinks& l) { l.OpenInstagram(); });
    t.op("OpenYouTube", [](OpenLinks& l) { l.OpenYouTube(); });
}

void LinksMenu::ToggleLinks() {
    if (GameObject* p = LinksPanel.get()) p->setActive(!p->activeSelf());
}

void LinksMenu::describe(TypeBuilder<LinksMenu>& t) {
    t.op("ToggleLinks", [](LinksMenu& m) { m.ToggleLinks(); });
}

}  // namespace gd
