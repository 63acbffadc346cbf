#pragma once

namespace gd {

/// What unlocks a car slot once it is paid for or earned: the garage's car browser. The wallet
/// and the advert reach it through this, on their object or in their scene, although the browser
/// is built above them.
class CarUnlock {
  public:
    /// Unlocks slot `k`: its flag saved, its controls switched.
    virtual void confirmbuyveh(int k) = 0;

  protected:
    ~CarUnlock() = default;
};

}  // namespace gd
