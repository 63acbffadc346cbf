#include "garage/open_links.h"

#include "platform/core/engine.h"

#ifndef GD_LINK_PRIVACY_POLICY
#define GD_LINK_PRIVACY_POLICY "https://example.com/garage-drive/privacy"
#endif
#ifndef GD_LINK_MORE_GAMES
#define GD_LINK_MORE_GAMES "https://example.com/garage-drive/more-games"
#endif
#ifndef GD_LINK_FACEBOOK
#define GD_LINK_FACEBOOK "https://example.com/garage-drive/facebook"
#endif
#ifndef GD_LINK_INSTAGRAM
#define GD_LINK_INSTAGRAM "https://example.com/garage-drive/instagram"
#endif
#ifndef GD_LINK_YOUTUBE
#define GD_LINK_YOUTUBE "https://example.com/garage-drive/youtube"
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
