// What the player sees besides the driving camera: the rear-view mirror, photo mode, the map
// camera and its markers, and the pause menu.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

class Camera;

/// Mirrors the picture of the camera on its object left to right, as a mirror shows the world.
class MirrorTheCam final : public ComponentT<MirrorTheCam> {
  public:
    bool flipHorizontal = false;  ///< mirror the picture; off, the camera draws as without this

    void awake() override;
    void onPreCull() override;
    void onPreRender() override;
    void onPostRender() override;
    static void describe(TypeBuilder<MirrorTheCam>& t);

  private:
    Ref<Camera> m_camera;
};

/// Hides the HUD and freezes the player's car so the scene can be looked at (and orbited).
class PhotoMode final : public ComponentT<PhotoMode> {
  public:
    ObjectRef OptionsPanel;
    ObjectRef Dashboard;
    ObjectRef ControllerDashboard;
    ObjectRef EnterExitCanvas;  ///< the getting-in-and-out HUD
    ObjectRef Interact;
    ObjectRef BackButton;
    ObjectRef theCar;  ///< the player's car, looked up at each entry and exit

    void EnterPhotoMode();
    void ExitPhotoMode();
    /// Keeps the getting-in-and-out HUD hidden while the picture is taken: the car's own
    /// controller shows it again whenever the car stands still.
    void lateUpdate() override;
    static void describe(TypeBuilder<PhotoMode>& t);

  private:
    void freezeCar(bool frozen);
};

/// The minimap's camera: above the player's car, looking straight down, heading up.
class FollowGPS final : public ComponentT<FollowGPS> {
  public:
    ObjectRef target;  ///< the player's car, looked up every frame
    float distance = 10.0f;
    float height = 5.0f;
    float heightDamping = 0.0f;

    void awake() override;
    void lateUpdate() override;
    static void describe(TypeBuilder<FollowGPS>& t);
};

/// Places the minimap's markers: the player's arrow, the places' icons and the waiting patient's
/// icon, where the map camera sees them. Places beyond the map's edge are hidden; the patient's
/// icon stays on the rim, pointing the way.
class MinimapMarkers final : public ComponentT<MinimapMarkers> {
  public:
    Ref<Camera> mapCamera;
    ObjectRef player;   ///< the arrow
    ObjectRef patient;  ///< shown while an object tagged "PatientIcon" is in the world
    /// A place marked on the map (a speed camera, the hospital, a service point): its icon and
    /// the object it marks. Hidden beyond the map's edge.
    struct Mark {
        ObjectRef icon, place;
    };
    std::vector<Mark> places;
    float radius = 130.0f;  ///< of the round map, reference pixels
    void lateUpdate() override;
    static void describe(TypeBuilder<MinimapMarkers>& t);

  private:
    void place(GameObject& marker, GameObject* world, bool keepOnRim = false);
};

/// Stops the game (time and sound) behind the pause menu.
class PauseScript final : public ComponentT<PauseScript> {
  public:
    ObjectRef Interact;
    ObjectRef PauseMenu;
    ObjectRef OptionsPanel;

    void Paused();
    void PausedMenu();
    void Resumed();
    void ResumedMenu();
    /// The menu's own steps around the ones above.
    void OpenMenu();
    void CloseMenu();
    void ShowOptions();
    /// Leaves for the garage with time running again, so the garage is not frozen.
    void ToGarage();
    /// Esc, P and a controller's Start toggle the menu; losing the window's focus opens it.
    void update() override;
    static void describe(TypeBuilder<PauseScript>& t);
};

}  // namespace gd
