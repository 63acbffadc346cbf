/*
 * Restores the saved season and winter lock at scene start, then loads the advert that can lift
 * the lock. SetSummer and SetWinter both go through apply, which swaps the pictures and updates
 * the mirror and the save together. UnlockWinter only shows the advert; the unlocking happens
 * later, when onShowComplete is called on this object.
 */
#include "world/seasons.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/render_types.h"
#include "platform/store/save_store.h"

namespace gd {

namespace {
constexpr int kSummer = 1;
constexpr int kWinter = 2;
}  // namespace

void ChangeSeasons::start() {
    // Comes before the load at the end of start, which needs the service set up.
    engine().ads().initialise(gameId, testMode);
    unlockwinter = store().GetInt("unlockwinter");
    if (unlockwinter == 1)
        if (GameObject* panel = UnlockWinterPanel.get()) panel->hide();
    season = store().GetInt("season");
    // Never chosen (or a value no season has): the materials keep the look they were built with.
    if (season == kWinter)
        SetWinter();
    else if (season == kSummer)
        SetSummer();
    log().debug("Loading Ad: " + mySurfacingId);
    engine().ads().load(mySurfacingId, *this);
}

void ChangeSeasons::apply(bool winter) {
    using MaterialField = std::shared_ptr<Material> ChangeSeasons::*;
    using TextureField = std::shared_ptr<Texture> ChangeSeasons::*;
    struct Swap {
        MaterialField material;
        TextureField summer, winter;
    };
    // Pointers to members let one constant table serve every instance; the loop below follows them
    // through this.
    static constexpr Swap kSwaps[] = {
        {&ChangeSeasons::RoadMaterial, &ChangeSeasons::Road_Tex_SUMMER, &ChangeSeasons::Road_Tex_WINTER},
        {&ChangeSeasons::GrassMaterial, &ChangeSeasons::Grass_Tex_SUMMER, &ChangeSeasons::Grass_Tex_WINTER},
        {&ChangeSeasons::Tree1, &ChangeSeasons::Tree1_Summer, &ChangeSeasons::Tree1_Winter},
        {&ChangeSeasons::Tree2, &ChangeSeasons::Tree2_Summer, &ChangeSeasons::Tree2_Winter},
        {&ChangeSeasons::Bush, &ChangeSeasons::Bush_Summer, &ChangeSeasons::Bush_Winter},
    };
    for (const Swap& s : kSwaps)
        if (Material* m = (this->*s.material).get())
            m->setTexture("_MainTex", this->*(winter ? s.winter : s.summer));
    // Mirror and save change even when a material is not set, so the choice is kept for the next
    // start.
    season = winter ? kWinter : kSummer;
    store().SetInt("season", season);
}

void ChangeSeasons::SetSummer() { apply(false); }

void ChangeSeasons::SetWinter() { apply(true); }

void ChangeSeasons::UnlockWinter() { engine().ads().show(mySurfacingId, *this); }

void ChangeSeasons::onShowComplete(const std::string&, ShowCompletionState) {
    // One group: a crash between the writes must not leave winter shown but still locked.
    store().batch([&] {
        // SetWinter already sets and saves the season through apply; inside the batch that write
        // joins the ones below.
        SetWinter();
        if (GameObject* panel = UnlockWinterPanel.get()) panel->hide();
        unlockwinter = 1;
        store().SetInt("unlockwinter", 1);
        season = kWinter;
        store().SetInt("season", kWinter);
    });
}

void ChangeSeasons::describe(TypeBuilder<ChangeSeasons>& t) {
    // These two go through apply and so change pictures, mirror and save together, while the
    // season field below is bound to the bare member.
    t.op("SetSummer", [](ChangeSeasons& c) { c.SetSummer(); });
    t.op("SetWinter", [](ChangeSeasons& c) { c.SetWinter(); });
    t.op("UnlockWinter", [](ChangeSeasons& c) { c.UnlockWinter(); });
    t.field("unlockwinter", &ChangeSeasons::unlockwinter);
    t.field("season", &ChangeSeasons::season);
    t.field("testMode", &ChangeSeasons::testMode);
}

}  // namespace gd
