#include "customisation/police_panel.h"

namespace gd {

void CheckPolice::start() {}
void CheckPolice::CheckPol() {}
void CheckPolice::onCloned(const CloneMap& map) {
    PolicePanel = map.map(PolicePanel);
    PoliceON = map.map(PoliceON);
    PoliceOFF = map.map(PoliceOFF);
}
void CheckPolice::describe(TypeBuilder<CheckPolice>& t) {
    t.op("CheckPol", [](CheckPolice& c) { c.CheckPol(); });
}

void ActivateButWithstring::start() {}
void ActivateButWithstring::onCloned(const CloneMap& map) {
    PolicePanel = map.map(PolicePanel);
    PoliceON = map.map(PoliceON);
    PoliceOFF = map.map(PoliceOFF);
}

void SirenTrigger::SirenOn() {}
void SirenTrigger::SirenOff() {}
void SirenTrigger::onCloned(const CloneMap& map) {
    sirenon = map.map(sirenon);
    sirenoff = map.map(sirenoff);
}
void SirenTrigger::describe(TypeBuilder<SirenTrigger>& t) {
    t.op("SirenOn", [](SirenTrigger& s) { s.SirenOn(); });
    t.op("SirenOff", [](SirenTrigger& s) { s.SirenOff(); });
}

}  // namespace gd
