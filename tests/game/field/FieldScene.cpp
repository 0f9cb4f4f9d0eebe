/*
 * Builds a playable field in code and drives it for the tests. The constructor reads the shared
 * piece templates from one JSON file, then sets up a runtime with a save store, a fixed random
 * seed and a camera. A test adds level templates and then calls Start, which hands them to a new
 * manager; level(), SpawnBall and the pointer calls go through that manager, so they need Start
 * first. Restart replaces the runtime and empties the list of level templates but keeps the piece
 * templates and the save folder, so levels must be added again before the next Start.
 */
#include "FieldScene.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/render/ParticleEffect.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/resources/TemplateReader.h"
#include "platform/ui/PointerEventData.h"

namespace fieldtest {

namespace {

// The parent takes ownership. The reference is taken before the move and stays valid, because
// moving the unique_ptr leaves the object where it is.
SceneObject& Child(SceneObject& parent, const std::string& name, Vec3 local = {}) {
    auto child = SceneObject::CreateDetached(name);
    child->SetLocalPosition(local);
    SceneObject& ref = *child;
    parent.Internal_AddChild(std::move(child));
    return ref;
}

// The downcast is sound because the behaviour attached is the T made on this line.
template <class T>
T& Add(SceneObject& o) {
    return static_cast<T&>(o.Attach(std::make_unique<T>(), false));
}

// Sets fields by name and fails the test if the behaviour declares no field of a given name. The
// failure is not fatal and shows the first missing name, so the rest of the scene is still built.
void Apply(FieldSetter setter, Behaviour& b) {
    std::vector<std::string> missing = setter.Apply(b);
    EXPECT_TRUE(missing.empty()) << "undeclared field " << (missing.empty() ? "" : missing.front());
}

}  // namespace

FieldScene::FieldScene(const std::string& testName) : _saveDir("field-" + testName) {
    BuildTemplates();
    BuildScene();
}

// Members are destroyed in reverse order of declaration, which would free _templates before
// _runtime. The reset makes the runtime go first, while the templates its manager was given still
// exist.
FieldScene::~FieldScene() {
    _runtime.reset();
}

// Shared by the constructor and Restart. The same seed on each call gives every start the same
// random sequence, and _manager is cleared because the manager it pointed to belonged to the
// previous runtime.
void FieldScene::BuildScene() {
    _runtime = std::make_unique<Runtime>();
    // The store opens the same folder each time, so records written before a Restart are found
    // after it.
    _runtime->SetSaveStore(std::make_unique<SaveStore>(_saveDir.Path()));
    Random::Seed(7);
    SceneObject& cam = _runtime->MainScene().CreateObject("MainCamera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0, 0, -10});
    cam.AddBehaviour<Camera>();
    _manager = nullptr;
}

// The list loses its pointers, but the level templates themselves stay owned by _templates.
void FieldScene::Restart() {
    _runtime.reset();
    _levelTemplates.clear();
    BuildScene();
}

// A void method of its own because ASSERT_TRUE returns without a value, which gtest does not
// support in a constructor.
void FieldScene::BuildTemplates() {
    // Ball, cash, bumper, the two popups and the preview's marker, as in tests/assets/scenes.
    std::ifstream in(std::string(CASHFALL_TEST_ASSETS) + "/scenes/FieldTemplates.json");
    std::string error;
    std::unique_ptr<SceneObject> holder =
        TemplateReader::Read(nlohmann::ordered_json::parse(in), "scenes/FieldTemplates.json", error);
    ASSERT_TRUE(holder) << error;
    // These are plain pointers to children of the holder. They stay valid because the holder is
    // moved into _templates below, which lives as long as the scene.
    _ballTemplate = holder->FindChild("Ball");
    _cashTemplate = holder->FindChild("Cash");
    _bumperTemplate = holder->FindChild("Bumper");
    _moneyTextTemplate = holder->FindChild("MoneyText");
    _addNumberTextTemplate = holder->FindChild("AddNumberText");
    _markerTemplate = holder->FindChild("Marker");
    _templates.push_back(std::move(holder));
}

// Builds the tree from the leaves up, detached from any scene, and fills the level's own fields
// last, when every object they refer to exists.
SceneObject& FieldScene::AddLevelTemplate(const LevelOptions& o) {
    auto root = SceneObject::CreateDetached(o.name);
    SceneObject& r = *root;
    auto& level = Add<::Level>(r);

    std::vector<Tracked*> shooters;
    for (int i = 0; i < o.shooters; ++i) {
        // Shooters stand in a row going left from x = 0 at y = 6. With two, the second is at (-1,
        // 6) and its launch point at (-1, 5.5). The launch point is a sibling of the model, so
        // turning the model does not move it.
        SceneObject& s = Child(r, "Shooter" + std::to_string(i), {-1.0f * static_cast<float>(i), 6, 0});
        SceneObject& initPos = Child(s, "InitPos", {0, -0.5f, 0});
        SceneObject& model = Child(s, "Model");
        auto& shooter = Add<Shooter>(s);
        shooter.initPos = &initPos;
        shooter.modelRoot = &model;
        shooters.push_back(&shooter);
    }
    SceneObject& ballRoot = Child(r, "BallRoot");
    SceneObject& cashRoot = Child(r, "CashRoot");
    SceneObject& bumperRoot = Child(r, "BumperRoot");

    SceneObject& wall = Child(r, "Wall");
    // Each part is 0.5 thick and centred on its x, so with wallX = 4 the inner faces are at -3.75
    // and 3.75. Zero friction lets a ball slide along a wall without being slowed.
    for (float side : {-1.0f, 1.0f}) {
        SceneObject& part = Child(wall, side < 0 ? "Left" : "Right", {side * o.wallX, 0, 0});
        Apply(FieldSetter().Vec3("size", {0.5f, 16, 1}).Float("friction", 0), Add<BoxCollider>(part));
        Add<ShapeRenderer>(part);
        Add<SyncTransform>(part);
        if (o.wallBody && side < 0) Apply(FieldSetter().Bool("isKinematic", true), Add<Rigidbody>(part));
    }

    // The trigger is centred on goalY and 0.3 high: a goal at -4 reaches from -4.15 to -3.85. The
    // popup tests take its top edge from this height.
    if (o.goalY) {
        SceneObject& goal = Child(r, "Goal", {0, *o.goalY, 0});
        goal.SetTag("Goal");
        Apply(FieldSetter().Vec3("size", {2 * o.wallX, 0.3f, 1}).Bool("isTrigger", true), Add<BoxCollider>(goal));
    }

    // The preview gets a ball body of its own as its target.
    SceneObject& preview = Child(r, "Preview");
    SceneObject& probe = Child(preview, "Probe");
    auto& probeBody = Add<Rigidbody>(probe);
    Apply(FieldSetter().Bool("freezeZ", true).Float("mass", 1), probeBody);
    Apply(FieldSetter().Float("radius", 0.2f).Float("friction", 0), Add<SphereCollider>(probe));
    Add<BallBase>(probe);
    auto& sim = Add<PhysicsSimulator>(preview);
    Apply(FieldSetter()
              .Ref("_simulateTarget", &probeBody)
              .Ref("_forecastPointPrefab", _markerTemplate)
              .Int("_forecastPointCount", o.forecastPoints)
              .Int("_sampleInterval", o.sampleInterval),
          sim);

    // Kept to link scene bumpers to nails below; the level's fields set here do not include the
    // nails. They stand 3 apart from x = -1.5, so two nails are at -1.5 and 1.5.
    std::vector<Nail*> nails;
    for (int i = 0; i < o.nails; ++i) nails.push_back(&Add<Nail>(Child(r, "Nail" + std::to_string(i), {-1.5f + 3.0f * static_cast<float>(i), 0, 0})));
    std::vector<Tracked*> boxes;
    for (int j = 0; j < o.boxes; ++j) {
        SceneObject& b = Child(r, "Box" + std::to_string(j), {-2.0f + 2.0f * static_cast<float>(j), -6, 0});
        Apply(FieldSetter().Bool("isTrigger", true), Add<BoxCollider>(b));
        boxes.push_back(&Add<Box>(b));
    }
    for (int k = 0; k < o.sceneBumpers; ++k) {
        std::unique_ptr<SceneObject> copy = CopyDetached(*_bumperTemplate, nullptr);
        copy->SetName("SceneBumper" + std::to_string(k));
        copy->SetLocalPosition({1.0f * static_cast<float>(k), 2, 0});
        // The bound keeps the index inside the nail list. With two nails and three bumpers, bumper
        // 2 gets no parent nail.
        if (k < o.nails) Apply(FieldSetter().Ref("_parentNail", nails[static_cast<size_t>(k)]), *copy->GetBehaviour<Bump>());
        r.Internal_AddChild(std::move(copy));
    }

    Apply(FieldSetter()
              .Ref("_simulateLine", &sim)
              .Ref("_wall", &wall)
              .RefList("_shooters", shooters)
              .Ref("_ballPrefab", ballTemplate())
              .Ref("_ballRoot", &ballRoot)
              .Ref("_cashPrefab", _cashTemplate->GetBehaviour<Rigidbody2D>())
              .Ref("_cashRoot", &cashRoot)
              .Ref("_bumperPrefab", bumperTemplate())
              .Ref("_bumperRoot", &bumperRoot)
              .RefList("_bumperBox", boxes)
              .Ref("_moneyTextPrefab", _moneyTextTemplate->GetBehaviour<MoneyText>())
              .Ref("_addNumberTextPrefab", _addNumberTextTemplate->GetBehaviour<MoneyText>())
              .Float("_shotForce", o.shotForce),
          level);
    // Start reads this list in order, while the next line gives _templates the ownership.
    _levelTemplates.push_back(&r);
    _templates.push_back(std::move(root));
    return r;
}

std::shared_ptr<PlayerData> FieldScene::MakePlayerData(float initShotInterval) const {
    auto data = std::make_shared<PlayerData>();
    data->initShotInterval = initShotInterval;
    data->bumperBoxUnlockPriceList = {100, 200, 400};
    data->shooterUnlockPriceList = {100, 200, 400};
    return data;
}

::Manager& FieldScene::Start(float initShotInterval) {
    Scene& scene = _runtime->MainScene();
    SceneObject& obj = scene.CreateObject("Manager");
    // Kept inactive until the fields and the player data are set. Activating it at the end starts
    // the manager with everything in place, and tests use level() right after Start without
    // running a frame.
    obj.SetActive(false);
    SceneObject& levelRoot = scene.CreateObject("LevelRoot", &obj);
    SceneObject& canvasObj = scene.CreateObject("Canvas", &obj);
    canvasObj.AddBehaviour<Canvas>();
    canvasObj.AddBehaviour<RectTransform>();
    SceneObject& moneyRoot = scene.CreateObject("MoneyTextRoot", &canvasObj);
    moneyRoot.AddBehaviour<RectTransform>();
    SceneObject& numberRoot = scene.CreateObject("AddNumberTextRoot", &canvasObj);
    numberRoot.AddBehaviour<RectTransform>();

    auto& m = obj.AddBehaviour<::Manager>();
    std::vector<Tracked*> levels;
    for (SceneObject* t : _levelTemplates) levels.push_back(t->GetBehaviour<::Level>());
    Apply(FieldSetter()
              .Ref("_levelRoot", &levelRoot)
              .RefList("_levels", levels)
              .Ref("_moneyTextRoot", &moneyRoot)
              .Ref("_addNumberTextRoot", &numberRoot),
          m);
    m.SetPlayerData(MakePlayerData(initShotInterval));
    _manager = &m;
    obj.SetActive(true);
    return m;
}

::Level& FieldScene::level() const {
    // Looked up on each call instead of being stored, so the result follows whatever level is
    // under LevelRoot now.
    SceneObject* root = _manager->Object().FindChild("LevelRoot");
    return *root->GetBehaviourInChildren<::Level>();
}

// Leaves out children that are inactive, being destroyed or without a Ball, so the result can be
// shorter than ballRoot().ChildCount().
std::vector<Ball*> FieldScene::Balls() const {
    std::vector<Ball*> out;
    for (auto& c : ballRoot().Children())
        if (!c->Internal_Destroying() && c->ActiveSelf())
            if (Ball* b = c->GetBehaviour<Ball>()) out.push_back(b);
    return out;
}

// Gravity and velocity are set after Init, so the caller's values hold whatever Init does to the
// body.
Ball& FieldScene::SpawnBall(Vec3 position, int number, Vec3 velocity, bool gravity) {
    Ball& ball = Instantiate(*ballTemplate(), &ballRoot(), position, Quat::Identity());
    ball.Init(&level(), number);
    ball.body()->SetUseGravity(gravity);
    ball.body()->SetVelocity(velocity);
    return ball;
}

SceneObject& FieldScene::AddStaticBox(Vec3 position, Vec3 size, bool trigger, const std::string& tag) {
    SceneObject& o = _runtime->MainScene().CreateObject(tag.empty() ? "Obstacle" : tag);
    // Inactive while it is set up, so the collider becomes active with its final tag, place, size
    // and trigger flag.
    o.SetActive(false);
    o.SetTag(tag);
    o.SetPosition(position);
    auto& box = o.AddBehaviour<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(trigger);
    o.SetActive(true);
    return o;
}

Vec2 FieldScene::ScreenOf(Vec3 world) const {
    Vec3 s = Camera::Main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

// Calls the level's handler directly, so the press takes effect at once, without a frame. Drag and
// Release work the same way but leave pressPosition at its default.
void FieldScene::Press(Vec2 screen) {
    PointerEventData e;
    e.position = e.pressPosition = screen;
    level().OnMainButtonDown(e);
}

void FieldScene::Drag(Vec2 screen) {
    PointerEventData e;
    e.position = screen;
    e.dragging = true;
    level().OnMainButtonDrag(e);
}

void FieldScene::Release(Vec2 screen) {
    PointerEventData e;
    e.position = screen;
    level().OnMainButtonUp(e);
}

}  // namespace fieldtest
