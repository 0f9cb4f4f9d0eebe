// The shipped game scene on screens of other shapes than 540 x 960, and what a phone asks of its
// controls: the field keeps its width on a taller screen and grows in height, the HUD stays at the
// top and the buttons at the bottom, the background reaches every edge; a wider screen fills its
// sides; every control takes a finger; the price texts read against their buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Host.h"
#include "app/Options.h"
#include "app/SettingsPanel.h"
#include "game/bumpers/Bump.h"
#include "game/economy/Manager.h"
#include "game/field/Level.h"
#include "platform/core/CompilerQuirks.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/SpriteLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/window/OffscreenFrame.h"
#include "support/GameSceneStart.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A started game scene on a screen of the given pixels.
struct Game {
    platform::Runtime runtime;
    platform::SceneObject* root = nullptr;
    Game(const fs::path& saves, int width, int height) {
        fs::create_directories(saves);
        std::string error;
        root = testsupport::StartGameScene(runtime, saves, error);
        EXPECT_TRUE(root) << error;
        runtime.Inputs().SetScreenSize(width, height);
        for (int i = 0; i < 30; ++i) runtime.Frame(kFrame);
        platform::Canvas::LayoutAll();
    }
    ~Game() {
        if (runtime.Store()) runtime.Store()->WaitIdle();
    }
    platform::Vec3 Screen(const std::string& path) {
        platform::SceneObject* o = root->FindPath(path);
        EXPECT_TRUE(o) << path;
        return o ? platform::Camera::Main()->WorldToScreenPoint(o->Position()) : platform::Vec3{};
    }
    platform::RectTransform::ScreenRect Rect(const std::string& path) {
        platform::SceneObject* o = root->FindPath(path);
        EXPECT_TRUE(o) << path;
        auto* r = o ? o->GetBehaviour<platform::RectTransform>() : nullptr;
        return r ? r->ScreenRectangle() : platform::RectTransform::ScreenRect{};
    }
};

// WCAG contrast of two opaque sRGB colours.
double Luminance(platform::Color c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double Contrast(platform::Color a, platform::Color b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// `top` drawn over the opaque `under`, blended as the painters blend.
platform::Color Over(platform::Color top, platform::Color under) {
    const float a = top.a;
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}
platform::Color Times(platform::Color c, platform::Color k) { return {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a}; }
platform::Color Hex(const std::string& s) {
    auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
    return {byte(1), byte(3), byte(5), s.size() >= 9 ? byte(7) : 1.0f};
}

nlohmann::json ReadJson(const std::string& resource) {
    std::ifstream in(fs::path(CASHFALL_ASSET_DIR) / (resource + ".json"));
    EXPECT_TRUE(in) << resource;
    return nlohmann::json::parse(in);
}
const nlohmann::json* Child(const nlohmann::json& o, const std::string& path) {
    const nlohmann::json* at = &o;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        const nlohmann::json* next = nullptr;
        for (const auto& c : (*at)["children"])
            if (c["name"] == name) next = &c;
        if (!next) return nullptr;
        at = next;
        start = end + 1;
    }
    return at;
}
std::string Colour(const nlohmann::json& o, const std::string& type, const char* field = "color") {
    for (const auto& b : o["behaviours"])
        if (b["type"] == type) {
            const auto& v = b[field];
            return v.is_array() ? v[0].get<std::string>() : v.get<std::string>();
        }
    ADD_FAILURE() << "no " << type;
    return "#000000";
}

}  // namespace

// A taller phone (540 wide, 1170 high): the field keeps its 60 pixels a unit and its width, the
// HUD labels keep their distance from the top edge, the buttons and the tray stay at the bottom.
// A wider screen shows the field whole in the middle, the HUD still at its top.
TEST(ScreenShape, TallerGrowsInHeightAndWiderFillsItsSides) {
    testsupport::TempFolder temp;
    float moneyFromTop = 0, trayFromBottom = 0;
    {
        Game normal(temp / "a", 540, 960);
        moneyFromTop = 960 - normal.Screen("Money").y;
        trayFromBottom = normal.Screen("Manager/LevelRoot").y;
    }
    {
        Game tall(temp / "b", 540, 1170);
        platform::Camera* camera = platform::Camera::Main();
        ASSERT_TRUE(camera);
        EXPECT_FLOAT_EQ(camera->PixelsPerUnit(), 60) << "540 pixels still span the field's 9 units";
        EXPECT_NEAR(1170 - tall.Screen("Money").y, moneyFromTop, 0.5f) << "the money stays at the top";
        EXPECT_NEAR(tall.Screen("Manager/LevelRoot").y, trayFromBottom, 0.5f) << "the field keeps its place above the tray";
        auto top = tall.Rect("HUD/Top");
        EXPECT_NEAR(top.y + top.h, 1170, 0.5f);
        auto button = tall.Rect("HUD/Bottom/AddBumper");
        EXPECT_NEAR(button.y, 10, 0.5f) << "the buttons stay at the bottom";
        EXPECT_NEAR(tall.Rect("SettingsUI/SettingsButton").y + 64 + 80, 1170, 1);
    }
    Game wide(temp / "c", 960, 540);
    platform::Camera* camera = platform::Camera::Main();
    EXPECT_FLOAT_EQ(camera->PixelsPerUnit(), 540.0f / 16) << "the field's height fits";
    EXPECT_NEAR(wide.Screen("Manager/LevelRoot").x, 480, 0.5f) << "in the middle";
    auto top = wide.Rect("HUD/Top");
    EXPECT_NEAR(top.y + top.h, 540, 0.5f);
    EXPECT_NEAR(top.w, 960, 0.5f) << "the top band spans the whole width";
}

// Where the level's title is drawn on a screen: its measured line, centred on its object, in
// screen pixels (y up), its height in world units, and the board's top edge (the level's
// backdrop) in screen y.
struct TitlePlace {
    float bottom = 0, top = 0, centre = 0, units = 0, boardTop = 0;
};
TitlePlace PlaceOfTitle(Game& game, int width, int height) {
    platform::OffscreenFrame frame(width, height);
    const platform::Camera& camera = *platform::Camera::Main();
    const Level* level = game.root->GetBehaviourInChildren<Level>();
    const platform::SceneObject* backdrop = level ? level->Object().FindChild("Backdrop") : nullptr;
    EXPECT_TRUE(level && level->title() && backdrop);
    if (!level || !level->title() || !backdrop) return {};
    TitlePlace t;
    const float pixels = level->title()->DrawnPixelHeight(frame.GetPainter(), camera);
    t.units = pixels / camera.PixelsPerUnit();
    t.centre = camera.WorldToScreenPoint(level->title()->Object().Position()).y;
    t.bottom = t.centre - pixels / 2;
    t.top = t.centre + pixels / 2;
    const float half = backdrop->GetBehaviour<platform::ShapeRenderer>()->Size().y / 2;
    t.boardTop = camera.WorldToScreenPoint(backdrop->Position() + platform::Vec3{0, half, 0}).y;
    return t;
}

// A tall phone opens a band of background between the HUD and the board: the level's title
// moves into its middle, drawn larger, clear of the HUD above it and of the board below. On the
// 9:16 reference screen there is no band and the title stays on the board.
TEST(ScreenShape, ATallPhoneShowsTheLevelTitleInTheBandAboveTheBoard) {
    testsupport::TempFolder temp;
    float inField = 0;
    {
        Game normal(temp / "a", 540, 960);
        const TitlePlace t = PlaceOfTitle(normal, 540, 960);
        EXPECT_LT(t.top, t.boardTop) << "on the board";
        inField = t.units;
    }
    for (auto [w, h] : {std::pair{412, 915}, std::pair{540, 1170}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // The -Wrestrict false alarm of GCC 12 at -O2 and above (platform/core/CompilerQuirks.h).
        CASHFALL_RESTRICT_FALSE_ALARM_BEGIN
        Game tall(temp / ("t" + std::to_string(w)), w, h);
        CASHFALL_RESTRICT_FALSE_ALARM_END
        const TitlePlace t = PlaceOfTitle(tall, w, h);
        float hudBottom = static_cast<float>(h);
        for (const char* part : {"HUD/Top", "SettingsUI/SettingsButton"}) hudBottom = std::min(hudBottom, tall.Rect(part).y);
        EXPECT_GT(t.bottom, t.boardTop) << "above the board";
        EXPECT_LT(t.top, hudBottom) << "under the HUD";
        EXPECT_NEAR(t.centre, (t.boardTop + hudBottom) / 2, 1) << "in the band's middle";
        EXPECT_GT(t.units, inField * 1.3f) << "drawn larger than on the board";
    }
}

// The headless picture of a taller and of a wider screen has no bars: the background (never the
// black of an empty frame) reaches the four corners and the middle of each edge.
TEST(ScreenShape, OtherShapesShowNoBars) {
    testsupport::TempFolder temp;
    for (auto [w, h] : {std::pair{540, 1170}, std::pair{412, 915}, std::pair{960, 540}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        app::Options o;
        o.headless = true;
        o.frames = 20;
        CASHFALL_RESTRICT_FALSE_ALARM_BEGIN  // GCC 12's -Wrestrict false alarm, as above
        o.saveDir = (temp / ("s" + std::to_string(w))).string();
        CASHFALL_RESTRICT_FALSE_ALARM_END
        o.screenWidth = w;
        o.screenHeight = h;
        o.screenshot = (temp / "shape.png").string();
        ASSERT_EQ(app::Host(o).Run(), 0);
        auto image = platform::SpriteLoader::Decode(temp / "shape.png");
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, w);
        ASSERT_EQ(image->height, h);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1},
                            std::pair{w / 2, 0}, std::pair{0, h / 2}, std::pair{w - 1, h / 2}}) {
            const unsigned char* p = &image->rgba[static_cast<size_t>((y * w + x) * 4)];
            EXPECT_GT(p[0] + p[1] + p[2], 30) << "not black at " << x << "," << y;
        }
    }
}

// On a 412 CSS-pixel-wide phone (the screen in CSS pixels), every control a finger uses is at
// least 48 pixels each way: the purchase buttons, the settings button and what its panel holds,
// the lock buttons in the field, the away panel's button.
TEST(ScreenShape, EveryControlTakesAFingerOnA412PixelPhone) {
    testsupport::TempFolder temp;
    Game game(temp / "s", 412, 915);
    ASSERT_TRUE(game.root);
    auto* panel = game.root->GetBehaviourInChildren<app::SettingsPanel>();
    ASSERT_TRUE(panel);
    panel->Toggle();
    game.root->FindPath("AwayUI/Panel")->SetActive(true);
    game.runtime.Frame(kFrame);
    platform::Canvas::LayoutAll();
    int controls = 0;
    auto check = [&](platform::SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        auto* rect = o.GetBehaviour<platform::RectTransform>();
        ASSERT_TRUE(rect) << o.PathName();
        const auto r = rect->ScreenRectangle();
        EXPECT_GE(r.w, 48) << o.PathName();
        EXPECT_GE(r.h, 48) << o.PathName();
        ++controls;
    };
    for (platform::Button* b : game.root->GetBehavioursInChildren<platform::Button>()) check(b->Object());
    for (platform::Slider* s : game.root->GetBehavioursInChildren<platform::Slider>())
        if (s->Interactable()) check(s->Object());
    EXPECT_GE(controls, 3 + 1 + 5 + 1 + 1) << "purchases, settings, the panel's, a lock, collect";
}

// Price text against its button, from the colours the data files give: at least 4.5:1 in every
// state that can be pressed, and 3:1 while dimmed (the button dimmed over the background, the
// price in the cannot-buy colour). The lock plates' prices likewise, buyable or not.
TEST(ScreenShape, PriceTextsReadAgainstTheirButtons) {
    const nlohmann::json scene = ReadJson("scenes/Game");
    const platform::Color background = Hex(Colour(*Child(scene, "Main Camera"), "Camera", "background"));
    for (const char* button : {"HUD/Bottom/AddBumper", "HUD/Bottom/AddNumber", "HUD/Bottom/AddSpeed"}) {
        SCOPED_TRACE(button);
        const nlohmann::json* b = Child(scene, button);
        const nlohmann::json* price = Child(scene, std::string(button) + "/Face/Price");
        ASSERT_TRUE(b && price);
        const platform::Color face = Over(Hex(Colour(*b, "Image")), background);
        const platform::Color text = Hex(Colour(*price, "Text"));
        EXPECT_GE(Contrast(Over(text, face), face), 4.5);
        const platform::Color dimmed = Over(Times(Hex(Colour(*b, "Image")), platform::Graphic::kDimmed), background);
        EXPECT_GE(Contrast(Over(Manager::cannotBuyColor(), dimmed), dimmed), 3.0);
    }
    for (const char* lock : {"templates/Nail", "templates/Shooter"}) {
        SCOPED_TRACE(lock);
        const nlohmann::json t = ReadJson(lock);
        const platform::Color plate = Over(Hex(Colour(*Child(t, "Lock/Plate"), "ShapeRenderer", "colors")), background);
        std::string cannot;
        for (const auto& b : t["behaviours"])
            if (b.contains("_cannotUnlockColor")) cannot = b["_cannotUnlockColor"];
        EXPECT_GE(Contrast(Over(platform::Color::White(), plate), plate), 4.5);
        EXPECT_GE(Contrast(Over(Hex(cannot), plate), plate), 3.0);
    }
}

// The goal's text lies over the bar's green fill on its left and the empty track on its right:
// it reads over both, by its own colour or, when outlined, against its black rim.
TEST(ScreenShape, TheGoalTextReadsOverTheFillAndTheTrack) {
    const nlohmann::json scene = ReadJson("scenes/Game");
    const platform::Color background = Hex(Colour(*Child(scene, "Main Camera"), "Camera", "background"));
    const nlohmann::json* goal = Child(scene, "HUD/Top/Goal");
    const nlohmann::json* fill = Child(scene, "HUD/Top/Goal/Fill");
    const nlohmann::json* text = Child(scene, "HUD/Top/Goal/Text");
    ASSERT_TRUE(goal && fill && text);
    bool outlined = false;
    for (const auto& b : (*text)["behaviours"])
        if (b["type"] == "Text") outlined = b.value("outline", false);
    const platform::Color track = Over(Hex(Colour(*goal, "Image")), background);
    const platform::Color ink = Hex(Colour(*text, "Text"));
    for (platform::Color under : {Over(Hex(Colour(*fill, "Image")), track), track}) {
        const platform::Color seen = Over(ink, under);
        EXPECT_GE(Contrast(seen, outlined ? platform::Color{0, 0, 0, 1} : under), 4.5);
    }
}

// A black rim shows as a rim only around light letters: around dark ones it thickens the strokes
// into a blot (a bumper's "6.4K" read as "64K"). Every outlined world label of the started game
// (the HUD's numbers, the title, bumpers, lock prices, multipliers) has letters at least 3:1
// against black; the dark numbers on the bumpers' light faces go without a rim.
TEST(ScreenShape, OutlinedLabelsHaveLightLetters) {
    testsupport::TempFolder temp;
    Game game(temp / "s", 540, 960);
    ASSERT_TRUE(game.root);
    ASSERT_FALSE(game.root->GetBehavioursInChildren<Bump>(true).empty()) << "bumpers are in the field";
    const platform::Color black{0, 0, 0, 1};
    for (platform::TextLabel* label : game.root->GetBehavioursInChildren<platform::TextLabel>(true)) {
        if (!label->Outlined()) continue;
        EXPECT_GE(Contrast(Over(label->GetColor(), black), black), 3.0) << label->Object().PathName() << " \"" << label->Text() << "\"";
    }
}

// --report carries what the HUD shows: the money as counted up on screen, the goal text and the
// three prices.
TEST(ScreenShape, ReportCarriesTheHudTexts) {
    testsupport::TempFolder temp;
    fs::create_directories(temp / "s");
    std::ofstream(temp / "s" / "Manager.json")
        << R"({"CurrentMoney":1234,"BumperCountLevel":1,"BallNumberLevel":1,"ShotSpeedLevel":11,)"
        << R"("UnlockBumperBoxCount":0,"UnlockShooterCount":0,"LevelIndex":0,"TotalMoney":20})";
    app::Options o;
    o.headless = true;
    o.frames = 10;
    o.saveDir = (temp / "s").string();
    o.report = (temp / "r.json").string();
    ASSERT_EQ(app::Host(o).Run(), 0);
    std::ifstream in(temp / "r.json");
    const nlohmann::json hud = nlohmann::json::parse(in)["game"]["hud"];
    EXPECT_EQ(hud["money"], "1.2K");
    EXPECT_EQ(hud["goal"].get<std::string>().rfind("20 / ", 0), 0u) << hud["goal"];
    EXPECT_EQ(hud["prices"]["bumper"].get<std::string>().front(), '$');
    EXPECT_EQ(hud["prices"]["ball_number"].get<std::string>().front(), '$');
    EXPECT_EQ(hud["prices"]["speed"], "Max");
}
