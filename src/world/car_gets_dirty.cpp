/*
 * Makes a car dirty when one long wait runs out. Creation and Reset both clean the materials and
 * start a getsDirty sequence, which sets the Dirt picture at its end. The timer, the cleaning and
 * describe all walk kModels, so a new model needs a row there as well as its members.
 */
#include "world/car_gets_dirty.h"

#include "platform/render/render_types.h"

namespace gd {

namespace {

constexpr double kSecondsToDirt = 300.0;

// One model: its flag, its dirt sequence's name and its material, in the order the flags are
// tested (the first flag set wins).
struct DirtModel {
    bool CarGetsDirty::*flag;
    const char* flagName;
    const char* sequence;
    std::shared_ptr<Material> CarGetsDirty::*material;
    const char* materialName;
};
const DirtModel kModels[] = {
    {&CarGetsDirty::T1, "T1", "T1Dirty", &CarGetsDirty::T1mat, "T1mat"},
    {&CarGetsDirty::T5, "T5", "T5Dirty", &CarGetsDirty::T5mat, "T5mat"},
    {&CarGetsDirty::sprinter, "sprinter", "sprinterDirty", &CarGetsDirty::Sprintermat, "Sprintermat"},
    {&CarGetsDirty::ivecodaily, "ivecodaily", "ivecodailyDirty", &CarGetsDirty::IvecoDailymat,
     "IvecoDailymat"},
    {&CarGetsDirty::fordtransit, "fordtransit", "fordtransitDirty", &CarGetsDirty::FordTransitmat,
     "FordTransitmat"},
    {&CarGetsDirty::UAZ, "UAZ", "UAZDirty", &CarGetsDirty::UAZmat, "UAZmat"},
    {&CarGetsDirty::Amarok, "Amarok", "AmarokDirty", &CarGetsDirty::AmarokMat, "AmarokMat"},
};

}  // namespace

void CarGetsDirty::awake() { startTimer(); }

// The old timer has to stop first: a wash at 290 s would otherwise be undone 10 s later by the
// wait already running.
void CarGetsDirty::Reset() {
    // The only sequences this component runs are its dirt timers.
    stopAllSequences();
    cleanAll();
    startTimer();
}

void CarGetsDirty::cleanAll() {
    // Cleans every model's material, not just this car's, and skips those not set.
    for (const DirtModel& m : kModels)
        if (Material* mat = (this->*m.material).get()) mat->setTexture("_MainTex", nullptr);
}

// With no flag set no timer starts, and the car stays clean.
void CarGetsDirty::startTimer() {
    cleanAll();
    for (const DirtModel& m : kModels)
        if (this->*m.flag) {
            startSequence(getsDirty(m.material));
            return;
        }
}

Sequence CarGetsDirty::getsDirty(std::shared_ptr<Material> CarGetsDirty::*material) {
    // The member pointer is followed only after the wait, so the material and picture used are
    // those set at that moment.
    co_await seconds(kSecondsToDirt);
    if (Material* mat = (this->*material).get()) mat->setTexture("_MainTex", Dirt);
}

void CarGetsDirty::describe(TypeBuilder<CarGetsDirty>& t) {
    t.op("Reset", [](CarGetsDirty& c) { c.Reset(); });
    for (const DirtModel& m : kModels) {
        // These start the same 300 s wait, not instant dirt, and Reset stops them too.
        t.op(m.sequence,
             [material = m.material](CarGetsDirty& c) { c.startSequence(c.getsDirty(material)); });
        t.field(m.flagName, m.flag);
        t.material(m.materialName, m.material);
    }
    t.texture("Dirt", &CarGetsDirty::Dirt);
}

}  // namespace gd
