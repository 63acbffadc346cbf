#pragma once

namespace gd {

// The driving screen's pieces that the car's own components switch: the rear-view picture and the
// rear camera as reverse goes in and out, the cabin-light buttons as the view changes. The HUD
// implements them; the car's components call the first of each in their scene without knowing
// the HUD, which is built above them.

/// The picture of the rear camera on the screen.
class RearViewPicture {
  public:
    virtual void Activateit() = 0;
    virtual void Dectivateit() = 0;

  protected:
    ~RearViewPicture() = default;
};

/// The rear camera on the car.
class RearCamera {
  public:
    virtual void ActivateIt() = 0;
    virtual void DectivateIt() = 0;

  protected:
    ~RearCamera() = default;
};

/// What the screen offers in the cockpit view only, checked after the view is saved under "cam".
class CockpitOffer {
  public:
    virtual void CheckInterior() = 0;

  protected:
    ~CockpitOffer() = default;
};

}  // namespace gd
