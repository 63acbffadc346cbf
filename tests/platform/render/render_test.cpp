/*
 * Draws small scenes through the engine into a 320x180 window and judges the result by the pixels
 * read back, by the view's counters or by a journal of hook calls. A test first sets `build`, then
 * opens the window, then calls load(), which runs `build` on a scene, and then frames(), which
 * refreshes the pixels that at() samples. Pointers filled in by `build` let a test edit the live
 * scene between frames, and an edit shows in at() only after another frames() call. BoxScene
 * supplies the common setup, and many tests add to it or bend it inside their own `build`.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <stb_image.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh_builder.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"
#include "render_fixture.h"

using namespace gd;
using namespace gd::test;

namespace {

/// A camera looking at a unit box from the front, lit by a sun from in front and above.
struct BoxScene {
    // The raw pointers refer to objects of the scene that build() last filled, so they are usable
    // only after load() and are replaced when a test loads again. The mesh and the paint are
    // shared with the renderer, which keeps its own references: edits to the pointed-to object
    // reach it, but assigning a new pointer here does not.
    Camera* camera = nullptr;
    GameObject* box = nullptr;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> paint;
    Light* sun = nullptr;

    void build(Scene& s) {
        auto& cam = s.createObject("Camera");
        cam.setLocalPosition({0, 0.5f, -5});
        cam.setLocalRotation(lookAt({0, 0.5f, -5}, {0, 0.5f, 0}));
        camera = &cam.addComponent<Camera>();
        auto& sunObj = s.createObject("Sun");
        sunObj.setLocalEulerDegrees({50, 30, 0});
        sun = &sunObj.addComponent<Light>();
        sun->type = LightType::Directional;
        s.createObject("Environment").addComponent<Environment>().sun = sun;
        box = &s.createObject("Box");
        // Raised by half its height, the box stands on y = 0 and its middle lies at y = 0.5, the
        // height of the camera. That is why the tests look for it at the picture's centre, at(0.5,
        // 0.5), which is pixel (160, 90).
        mesh = meshes::box(glm::vec3(1.0f), {0, 0.5f, 0});
        paint = std::make_shared<Material>();
        paint->color = {1, 0, 0, 1};
        // Without gloss no highlight whitens the face. isRed() wants green and blue below 60, so a
        // bright highlight at the sampled pixel would fail it although the paint is red.
        paint->glossiness = 0.0f;
        auto& r = box->addComponent<MeshRenderer>();
        r.mesh = mesh;
        r.materials = {paint};
    }
};

/// Writes what each camera hook and onGui sees, in order.
class HookProbe final : public ComponentT<HookProbe> {
  public:
    // Set by the test before the first frame, since the hooks write through it unchecked. Probes
    // on several cameras share one journal, which is what records the order between cameras as
    // well as within one.
    std::vector<std::string>* journal = nullptr;
    std::string id;
    void onPreCull() override { journal->push_back(id + ":precull"); }
    void onPreRender() override { journal->push_back(id + ":prerender"); }
    void onPostRender() override { journal->push_back(id + ":postrender"); }
    void onGui() override { journal->push_back(id + ":gui"); }
};

using RenderTest = WindowTest;

TEST_F(RenderTest, BoxShowsWhereTheCameraLooksInItsSharedMaterialsColour) {
    BoxScene scene;
    build = [&](Scene& s) { scene.build(s); };
    openWindow();
    load();
    frames();
    EXPECT_TRUE(isRed(at(0.5f, 0.5f))) << show(at(0.5f, 0.5f));
    const auto sky = at(0.05f, 0.05f);
    // The sky is judged only by blue exceeding red, so its exact shade may change without breaking
    // the test.
    EXPECT_GT(sky.b, sky.r) << "the corner shows the sky";

    // The material is shared: changing it changes every renderer drawn with it.
    scene.paint->color = {0, 1, 0, 1};
    frames();
    EXPECT_TRUE(isGreen(at(0.5f, 0.5f))) << show(at(0.5f, 0.5f));

    // +X is to the right of a camera looking along +Z.
    scene.box->setLocalPosition({1.5f, 0, 0});
    frames();
    EXPECT_TRUE(isGreen(at(0.65f, 0.5f))) << show(at(0.65f, 0.5f));
    EXPECT_FALSE(isGreen(at(0.35f, 0.5f)));
    // The centre must be empty too: a box that merely grew, or was drawn at both its old and new
    // place, would pass the check at 0.65.
    EXPECT_FALSE(isGreen(at(0.5f, 0.5f)));
}

TEST_F(RenderTest, AnOverlayShowsOverTheMeshOnlyWhereItsPictureIsAndOnlyWhileItHasOne) {
    BoxScene scene;
    auto overlay = std::make_shared<Material>();
    overlay->glossiness = 0.0f;
    build = [&](Scene& s) {
        scene.build(s);
        // Only the pointer is handed over, so the test can give the overlay a picture or take it
        // away later without touching the renderer again.
        scene.box->getComponent<MeshRenderer>()->overlay = overlay;
    };
    openWindow();
    load();
    frames();
    // Without a picture the overlay draws nothing at all: the paint shows unchanged.
    const glm::ivec4 bare = at(0.5f, 0.5f);
    EXPECT_TRUE(isRed(bare)) << show(bare);

    // A picture opaque green on its left half, clear on its right: the face's quarters show it.
    auto picture = std::make_shared<Texture>();
    picture->width = 8;
    picture->height = 1;
    picture->repeat = false;
    // Gives eight texels in one row: x = 0 to 3 get alpha 255 and x = 4 to 7 get alpha 0. All are
    // green, so blending at the border between the halves changes only how much paint shows
    // through.
    for (int x = 0; x < picture->width; ++x)
        picture->rgba.insert(picture->rgba.end(), {0, 255, 0, static_cast<std::uint8_t>(x < 4 ? 255 : 0)});
    overlay->setTexture("_MainTex", picture);
    frames();
    // The two samples lie 0.025 x 320 = 8 pixels either side of the centre, both on the box's
    // front face but in different halves of the picture.
    const glm::ivec4 left = at(0.475f, 0.5f);
    const glm::ivec4 right = at(0.525f, 0.5f);
    // Which side is green depends on how the face's texture coordinates run, and the test leaves
    // that open. One side must be green and one red; as no pixel can be both, the paint has to
    // show exactly where the overlay does not.
    EXPECT_NE(isGreen(left), isGreen(right)) << show(left) << " " << show(right);
    EXPECT_NE(isRed(left), isRed(right)) << show(left) << " " << show(right);

    overlay->setTexture("_MainTex", nullptr);
    frames();
    EXPECT_TRUE(isRed(at(0.475f, 0.5f)) && isRed(at(0.525f, 0.5f))) << "cleaned off again";
}

TEST_F(RenderTest, GlesContextDrawsTheSamePictureAsDesktopGl) {
    // Texture, vertex colours, a spot light with a flare, text and UI: most of both shader sets.
    auto checker = std::make_shared<Texture>();
    checker->width = checker->height = 8;
    for (int i = 0; i < 64; ++i) {
        // Neighbouring texels differ along rows and columns: i = 0 gives 0 + 0, even, so 90; i = 1
        // and i = 8 both give an odd sum, so 255.
        const std::uint8_t v = ((i % 8) + (i / 8)) % 2 ? 255 : 90;
        checker->rgba.insert(checker->rgba.end(), {v, v, v, 255});
    }
    BoxScene scene;
    build = [&](Scene& s) {
        scene.build(s);
        scene.paint->mainTexture = checker;
        scene.paint->glossiness = 0.7f;
        auto& lamp = s.createObject("Lamp");
        lamp.setLocalPosition({-1.2f, 1.5f, -1.5f});
        lamp.setLocalRotation(lookAt({-1.2f, 1.5f, -1.5f}, {0, 0.5f, 0}));
        auto& l = lamp.addComponent<Light>();
        l.type = LightType::Spot;
        l.color = {1.0f, 0.8f, 0.4f};
        l.intensity = 2.0f;
        l.range = 6.0f;
        l.flare = true;
        auto& plate = s.createObject("Plate");
        plate.setLocalPosition({0, 1.3f, -0.6f});
        plate.addComponent<TextMesh>().text = "GD 123";
        auto& canvas = s.createObject("Canvas");
        canvas.addComponent<Canvas>();
        auto& label = s.createObject("Label", &canvas);
        auto& rect = label.addComponent<UiRect>();
        rect.anchorMin = rect.anchorMax = {0.5f, 1.0f};
        rect.pivot = {0.5f, 1.0f};
        rect.size = {900, 160};
        label.addComponent<Label>().text = "Garage Drive";
    };
    openWindow(false);
    load();
    frames(2);
    // A copy is needed because the next frames() overwrites `pixels`. The view must also be closed
    // before the second window opens, as openWindow() stores into the same members.
    const auto gl = pixels;
    closeWindow();

    openWindow(true);
    ASSERT_TRUE(window->gles());
    // The scene is built afresh because uploading a mesh empties its own arrays unless keepData is
    // set. The box of the first run would have nothing left to give the new view.
    load();
    frames(2);
    ASSERT_EQ(gl.size(), pixels.size());
    double total = 0.0;
    std::size_t far = 0;
    for (std::size_t i = 0; i < gl.size(); ++i) {
        // Widened to int before subtracting, so a darker second picture gives a negative
        // difference for abs() and not a wrapped one.
        const int d = std::abs(static_cast<int>(gl[i]) - static_cast<int>(pixels[i]));
        total += d;
        if (d > 8) ++far;
    }
    // Two limits catch different faults: the mean catches a slight shift over the whole picture,
    // the count a small area that is plainly wrong. With 320 x 180 x 4 = 230400 channels, alpha
    // included, fewer than 1152 may differ by more than 8.
    EXPECT_LT(total / static_cast<double>(gl.size()), 1.0) << "mean difference per channel";
    EXPECT_LT(far, gl.size() / 200) << "channels differing by more than 8";
}

TEST_F(RenderTest, NightIsDarkAndASpotLightLightsTheGround) {
    // A lamp lights a tessellated ground per vertex, or a single big quad per pixel if asked to.
    struct Case {
        glm::ivec2 cells;
        bool pixelLights;
    };
    // The 40-unit ground in 40 x 40 cells has a vertex every unit, enough for the cone to fall on
    // several. As a single quad it has only corners, the nearest about 25 units from the lamp and
    // beyond its range of 12, so light worked out at the vertices would leave it black.
    for (const Case& k : {Case{{40, 40}, false}, Case{{1, 1}, true}}) {
        SCOPED_TRACE(k.pixelLights ? "per pixel" : "per vertex");
        BoxScene scene;
        Light* headlight = nullptr;
        build = [&](Scene& s) {
            scene.build(s);
            // Hidden so that the box neither covers the sampled ground nor throws light or shade
            // into the comparison.
            scene.box->setActive(false);
            // The sun below the horizon: pointing up.
            scene.sun->gameObject().setLocalEulerDegrees({-30, 0, 0});
            auto& ground = s.createObject("Ground").addComponent<MeshRenderer>();
            ground.mesh = std::make_shared<Mesh>();
            meshes::addGround(*ground.mesh, {0, 0, 0}, {40, 40}, glm::vec2(1.0f), k.cells);
            ground.materials = {std::make_shared<Material>()};
            ground.materials[0]->color = {0.7f, 0.7f, 0.7f, 1.0f};
            ground.pixelLights = k.pixelLights;
            auto& lamp = s.createObject("Headlight");
            lamp.setLocalPosition({0, 1.0f, -4.0f});
            lamp.setLocalRotation(lookAt({0, 1.0f, -4.0f}, {0, 0, -3.5f}));
            headlight = &lamp.addComponent<Light>();
            headlight->type = LightType::Spot;
            headlight->intensity = 3.0f;
            headlight->range = 12.0f;
            headlight->spotAngle = 60.0f;
        };
        // The second case reuses the first one's window and only loads again. `build` has been
        // replaced by then, which matters because it refers to variables that live for one pass of
        // the loop.
        if (!window) openWindow();
        load();
        headlight->setEnabled(false);
        frames();
        const auto dark = at(0.5f, 0.8f);
        // The limits are sums over three channels: dark means an average below 30, lit further
        // down an average above 80. The gap between them keeps small changes in shading from
        // flipping either result.
        EXPECT_LT(dark.r + dark.g + dark.b, 3 * 30) << show(dark);
        const auto sky = at(0.5f, 0.05f);
        EXPECT_LT(sky.r + sky.g + sky.b, 3 * 30) << "the night sky is dark: " << show(sky);

        headlight->setEnabled(true);
        frames();
        const auto lit = at(0.5f, 0.8f);
        EXPECT_GT(lit.r + lit.g + lit.b, 3 * 80) << show(lit);
        const auto aside = at(0.05f, 0.8f);
        // Compared with the lit spot and not with a fixed limit: the same row of the picture, far
        // to the left, must be at least 61 darker in the sum.
        EXPECT_LT(aside.r + aside.g + aside.b, lit.r + lit.g + lit.b - 60)
            << "outside the cone: " << show(aside);
    }
}

TEST_F(RenderTest, TargetTextureCameraShowsOnAUiImageAndHooksRunAroundEachCamera) {
    BoxScene scene;
    std::vector<std::string> journal;
    build = [&](Scene& s) {
        scene.build(s);
        // The probe sits on the camera's own object, so its hooks report that camera's turn.
        auto& probe = scene.camera->gameObject().addComponent<HookProbe>();
        probe.journal = &journal;
        probe.id = "main";
        // A blue box far off to the side that only the map camera sees.
        auto& far = s.createObject("Far").addComponent<MeshRenderer>();
        far.mesh = meshes::box(glm::vec3(4.0f), {100, 0.5f, 0});
        far.materials = {std::make_shared<Material>()};
        far.materials[0]->color = {0, 0, 1, 1};
        // Unlit, so the map shows full blue however the sun falls on the face seen from above.
        far.materials[0]->unlit = true;
        auto& mapCam = s.createObject("MapCamera");
        mapCam.setLocalPosition({100, 20, 0});
        mapCam.setLocalEulerDegrees({90, 0, 0});
        auto& c = mapCam.addComponent<Camera>();
        c.orthographic = true;
        c.orthographicSize = 1.0f;
        c.targetTexture = std::make_shared<Texture>();
        c.targetSize = {64, 64};
        c.depth = 5;  // drawn before the screen camera all the same
        auto& p2 = mapCam.addComponent<HookProbe>();
        p2.journal = &journal;
        p2.id = "map";
        auto& canvas = s.createObject("Canvas");
        canvas.addComponent<Canvas>();
        auto& img = s.createObject("Map", &canvas);
        auto& rect = img.addComponent<UiRect>();
        rect.anchorMin = {0, 0};
        rect.anchorMax = {0.25f, 0.25f};
        rect.size = {0, 0};
        // The image holds the very texture the map camera draws into. As that camera is drawn
        // first, the picture is there within the same frame, which is why one frame is enough for
        // the check.
        img.addComponent<Image>().texture = c.targetTexture;
    };
    openWindow();
    load();
    // Exactly one frame: the journal is never cleared, so a second one would append another eight
    // entries and break the comparison.
    frames();
    // Anchors count from the bottom-left and at() from the top-left. The map fills x 0 to 80 and y
    // 135 to 180 in pixels, and (0.1, 0.9) is pixel (32, 162), inside it.
    EXPECT_TRUE(isBlue(at(0.1f, 0.9f))) << show(at(0.1f, 0.9f));
    EXPECT_TRUE(isRed(at(0.5f, 0.5f)));
    // The map camera comes first despite its higher depth, because it draws into a texture. The
    // onGui calls follow only after both cameras have finished, and there the main camera leads.
    const std::vector<std::string> want = {"map:precull",  "map:prerender",  "map:postrender",
                                           "main:precull", "main:prerender", "main:postrender",
                                           "main:gui",     "map:gui"};
    EXPECT_EQ(journal, want);
}

TEST_F(RenderTest, CamerasDrawInDepthOrderIntoTheirViewports) {
    BoxScene scene;
    Camera* inset = nullptr;
    build = [&](Scene& s) {
        scene.build(s);
        scene.box->setLocalPosition({-1.5f, 0, 0});  // on the left
        auto& o = s.createObject("Inset");
        o.setLocalPosition({0, 50, 0});  // looking at empty sky
        inset = &o.addComponent<Camera>();
        inset->useSkyColor = false;
        inset->clearColor = {0, 1, 0, 1};
        // The viewport is x, y, width and height as fractions of the picture, so this is the
        // full-height right half, x from 160 to 320.
        inset->viewport = {0.5f, 0.0f, 0.5f, 1.0f};
        inset->depth = 1;
    };
    openWindow();
    load();
    frames();
    EXPECT_TRUE(isGreen(at(0.75f, 0.5f))) << "the inset clears its right half";
    EXPECT_TRUE(isRed(at(0.35f, 0.5f))) << "the main camera's picture stays on the left";

    inset->clearColorBuffer = false;
    frames();
    EXPECT_FALSE(isGreen(at(0.75f, 0.5f))) << "an overlay keeps what was drawn before it";

    // Drawn first, a full-screen camera is covered by the main one.
    inset->clearColorBuffer = true;
    inset->viewport = {0, 0, 1, 1};
    inset->depth = -1;
    frames();
    // The main camera keeps its default depth throughout. The test relies on that lying between
    // the inset's -1 here and its 1 before.
    EXPECT_FALSE(isGreen(at(0.75f, 0.5f)));
    EXPECT_TRUE(isRed(at(0.35f, 0.5f)));
}

TEST_F(RenderTest, MirroredCameraFlipsThePictureAndNeedsInvertedCulling) {
    // A one-sided card facing the camera, to the right of its view: culled the wrong way, it vanishes.
    BoxScene scene;
    build = [&](Scene& s) {
        scene.build(s);
        scene.mesh = std::make_shared<Mesh>();
        meshes::addClockwiseQuad(*scene.mesh, {1.0f, 0.0f, 0}, {1.0f, 1.0f, 0}, {2.0f, 1.0f, 0},
                                 {2.0f, 0.0f, 0});
        // Assigning scene.mesh alone would leave the renderer with the box, since it holds its own
        // reference to the old mesh.
        scene.box->getComponent<MeshRenderer>()->mesh = scene.mesh;
    };
    openWindow();
    load();
    struct Case {
        bool mirror;
        bool invert;
        float redAt;  // fraction across the picture where the card shows, or -1 for nowhere
    };
    for (const Case& k : {Case{false, false, 0.65f}, Case{true, true, 0.35f}, Case{true, false, -1.0f}}) {
        // Drops the matrix left by the case before, so that each mirror starts from the camera's
        // own projection. The mirror is applied before the projection and negates x in view space:
        // what stood at 0.65 moves to 1 - 0.65 = 0.35. It also reverses the winding on screen,
        // hence the inverted culling.
        scene.camera->resetProjectionMatrix();
        if (k.mirror)
            scene.camera->setProjectionMatrix(scene.camera->projectionMatrix(16.0f / 9.0f) *
                                              glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)));
        scene.camera->invertCulling = k.invert;
        frames();
        const bool right = isRed(at(0.65f, 0.5f));
        const bool left = isRed(at(0.35f, 0.5f));
        SCOPED_TRACE(std::string(k.mirror ? "mirrored" : "plain") + (k.invert ? ", inverted culling" : ""));
        // Comparing floats for equality is sound here, as redAt holds the same literals. With -1
        // both comparisons are false, so the card must show on neither side.
        EXPECT_EQ(right, k.redAt == 0.65f);
        EXPECT_EQ(left, k.redAt == 0.35f);
    }
}

TEST_F(RenderTest, CullingAndGpuCopiesFollowTheScene) {
    BoxScene scene;
    build = [&](Scene& s) { scene.build(s); };
    openWindow();
    load();
    scene.box->setLocalPosition({0, 0, -10});  // behind the camera
    frames();
    // The box is the only renderer in the scene, so culling it leaves no draw calls at all. Its
    // mesh is uploaded all the same, as the emptied arrays checked next show.
    EXPECT_EQ(view->stats().culled, 1);
    EXPECT_EQ(view->stats().drawCalls, 0);

    // The upload freed the mesh's own copy; the GPU copy draws it on, frame after frame.
    EXPECT_TRUE(scene.mesh->positions.empty() && scene.mesh->indices.empty());
    scene.box->setLocalPosition({0, 0, 0});
    frames(2);
    EXPECT_TRUE(isRed(at(0.5f, 0.5f))) << show(at(0.5f, 0.5f));

    // An edit sets the mesh whole again and bumps its version: the GPU copy follows. This time
    // the mesh keeps its data, so that the next edit can be made in place.
    const std::uint64_t version = scene.mesh->version;
    Mesh blue;
    meshes::addBox(blue, glm::vec3(1.0f), {0, 0.5f, 0}, {0, 0, 1, 1});
    *scene.mesh = std::move(blue);
    scene.mesh->version = version + 1;
    scene.mesh->keepData = true;
    // Paint and vertex colours multiply, so only white paint lets the vertex colours through. The
    // red paint times blue vertices would come out black.
    scene.paint->color = {1, 1, 1, 1};
    frames();
    EXPECT_TRUE(isBlue(at(0.5f, 0.5f))) << show(at(0.5f, 0.5f));
    // Shows that keepData held the arrays through the upload. With them empty, the loop below
    // would change nothing and the failure would look like a drawing fault.
    ASSERT_FALSE(scene.mesh->colors.empty());
    for (auto& c : scene.mesh->colors) c = {0, 1, 0, 1};
    ++scene.mesh->version;
    frames();
    EXPECT_TRUE(isGreen(at(0.5f, 0.5f))) << show(at(0.5f, 0.5f));

    // Once nothing holds the mesh, its GPU copy goes too.
    const std::size_t held = view->cache().meshCount();
    engine.activeScene()->destroy(*scene.box);
    scene.mesh.reset();
    frames(2);
    EXPECT_EQ(view->cache().meshCount(), held - 1);
}

// A text plate's material is built when the plate first shows and again only when what it
// looks like changes, not once a frame.
TEST_F(RenderTest, ATextPlateRebuildsItsMaterialOnlyWhenItsLookChanges) {
    BoxScene scene;
    TextMesh* plate = nullptr;
    build = [&](Scene& s) {
        scene.build(s);
        plate = &s.createObject("Plate").addComponent<TextMesh>();
        plate->text = "GD 123";
    };
    openWindow();
    load();
    frames();
    EXPECT_EQ(view->stats().labelMaterials, 1) << "first frame";
    struct Step {
        const char* what;
        std::function<void()> edit;
        int built;
    };
    // The steps run in order on one plate and their edits add up, so each count reflects only what
    // changed since the step before. The counter covers a single frame, so each step draws exactly
    // one. Character size scales the plate but leaves its material alone, hence 0.
    const Step steps[] = {
        {"unchanged", [] {}, 0},
        {"new text", [&] { plate->text = "GD 456"; }, 1},
        {"new colour",
         [&] {
             plate->color = {0, 1, 0, 1};
         },
         1},
        {"new alignment", [&] { plate->align = TextAlign::Left; }, 1},
        {"size only", [&] { plate->characterSize = 0.3f; }, 0},
    };
    for (const Step& step : steps) {
        step.edit();
        frames();
        EXPECT_EQ(view->stats().labelMaterials, step.built) << step.what;
    }
}

TEST_F(RenderTest, LabelTextIsDrawnInItsColourOnTheSideItIsAlignedTo) {
    Label* label = nullptr;
    build = [&](Scene& s) {
        auto& canvas = s.createObject("Canvas");
        canvas.addComponent<Canvas>();
        auto& o = s.createObject("Title", &canvas);
        auto& r = o.addComponent<UiRect>();
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.size = {0, 0};
        label = &o.addComponent<Label>();
        label->text = "WWWW";
        label->fontSize = 200.0f;
        label->color = {1, 1, 0, 1};
    };
    openWindow();
    load();
    auto yellowIn = [&](float from, float to) {
        int n = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = static_cast<int>(from * size.x); x < static_cast<int>(to * size.x); ++x) {
                // Samples pixel centres: (80 + 0.5) / 320 scaled back by at() gives 80.5 and
                // truncates to 80. Without the half, rounding in the division could land on the
                // pixel before.
                const auto p = at((x + 0.5f) / size.x, (y + 0.5f) / size.y);
                if (p.r > 200 && p.g > 200 && p.b < 60) ++n;
            }
        return n;
    };
    struct Case {
        TextAlign align;
        bool left;
        bool right;
    };
    for (const Case& k : {Case{TextAlign::Left, true, false}, Case{TextAlign::Right, false, true}}) {
        label->align = k.align;
        frames();
        // Each strip is a quarter of the picture, 80 x 180 = 14400 pixels, and more than 20 yellow
        // ones count as text. The few allowed below that keep stray pixels from deciding the
        // result.
        EXPECT_EQ(yellowIn(0.0f, 0.25f) > 20, k.left) << static_cast<int>(k.align);
        EXPECT_EQ(yellowIn(0.75f, 1.0f) > 20, k.right) << static_cast<int>(k.align);
    }
}

TEST_F(RenderTest, ScreenshotIsAPngWithTheTopRowFirst) {
    build = [&](Scene& s) {
        auto& canvas = s.createObject("Canvas");
        canvas.addComponent<Canvas>();
        auto& corner = s.createObject("Corner", &canvas);
        auto& rect = corner.addComponent<UiRect>();
        rect.anchorMin = {0, 0.5f};
        rect.anchorMax = {0.5f, 1};
        rect.size = {0, 0};
        corner.addComponent<Image>().color = {1, 0, 0, 1};
    };
    openWindow();
    load();
    frames();
    // The process id keeps test processes running side by side from overwriting each other's file.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("gd-shot-" + std::to_string(::getpid()) + ".png"))
            .string();
    std::string error;
    ASSERT_TRUE(view->saveScreenshot(file, error)) << error;
    int w = 0;
    int h = 0;
    int n = 0;
    // The 4 asks for RGBA whatever the file holds, so px() can step four bytes a pixel; n only
    // receives the file's own channel count. The buffer belongs to the test until
    // stbi_image_free().
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 4);
    // Removed before the checks, because a failing ASSERT leaves the test at once and the file
    // would stay behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(png);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    auto px = [&](int x, int y) {
        const unsigned char* p = png + (static_cast<std::size_t>(y) * w + x) * 4;
        return glm::ivec4(p[0], p[1], p[2], p[3]);
    };
    // The red quarter covers x 0 to 160 and y 0 to 90 from the top. A file written bottom row
    // first would show red at (10, 170) instead, and a mirrored one at (310, 10).
    EXPECT_TRUE(isRed(px(10, 10)));
    EXPECT_FALSE(isRed(px(10, h - 10)));
    EXPECT_FALSE(isRed(px(w - 10, 10)));
    stbi_image_free(png);
}

}  // namespace
