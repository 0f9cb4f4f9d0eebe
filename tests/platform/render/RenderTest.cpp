#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/window/OffscreenFrame.h"
#include "platform/render/SoftwarePainter.h"
#include "platform/resources/TemplateReader.h"
#include "platform/core/Lifecycle.h"

#include <nlohmann/json.hpp>

#include <vector>

using platform::Color;
using platform::Vec3;

namespace {

// A runtime with a tagged main camera over a black background. The runtime is declared first and
// so outlives the raw camera pointer, which refers to a behaviour inside its scene.
struct Field {
    platform::Runtime rt;
    platform::Camera* camera;
    explicit Field(Vec3 eye = {0, 0, -10}) {
        rt.Inputs().SetScreenSize(540, 960);
        auto& o = rt.MainScene().CreateObject("Main Camera");
        o.SetTag("MainCamera");
        o.SetLocalPosition(eye);
        camera = &o.AddBehaviour<platform::Camera>();
        camera->SetBackground(Color::Black());
    }
    // The returned reference belongs to the scene, so a test can go on changing size, colour or
    // enabled state between renders.
    platform::ShapeRenderer& Shape(const char* name, Vec3 at, Color c, int order = 0) {
        auto& o = rt.MainScene().CreateObject(name);
        o.SetLocalPosition(at);
        auto& r = o.AddBehaviour<platform::ShapeRenderer>();
        r.GetMaterial().SetMainColor(c);
        r.SetOrder(order);
        return r;
    }
};

struct ConversionCase {
    Vec3 eye;
    int width, height;
    Vec3 world, screen;
};

TEST(Camera, ConvertsBetweenScreenPixelsAndWorldPointsBothWays) {
    const ConversionCase cases[] = {
        {{0, 0, -10}, 540, 960, {0, 0, 0}, {270, 480, 10}},
        {{1, 2, -10}, 540, 960, {2, 2, 0}, {330, 480, 10}},      // 60 pixels per unit
        {{0, 0, -10}, 540, 960, {-4.5f, -8, 0}, {0, 0, 10}},     // bottom-left corner
        {{0, 0, -10}, 1080, 1920, {1, 1, 2}, {660, 1080, 12}},   // denser screen, deeper point
    };
    for (const auto& c : cases) {
        Field f(c.eye);
        // Replaces the size set by Field. At 1080 by 1920 a unit is 120 pixels, so world (1, 1)
        // lands at 540 + 120 = 660 and 960 + 120 = 1080.
        f.rt.Inputs().SetScreenSize(c.width, c.height);
        Vec3 s = f.camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3);
        EXPECT_NEAR(s.z, c.screen.z, 1e-3);
        // The z of a screen point is its distance in front of the eye: depth 12 from an eye at -10
        // gives back world z = 2.
        Vec3 w = f.camera->ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4);
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
        EXPECT_NEAR(w.z, c.world.z, 1e-4);
    }
}

TEST(Camera, MainPrefersTheMainCameraTag) {
    platform::Runtime rt;
    auto& other = rt.MainScene().CreateObject("Other").AddBehaviour<platform::Camera>();
    EXPECT_EQ(platform::Camera::Main(), &other);
    auto& o = rt.MainScene().CreateObject("Main");
    o.SetTag("MainCamera");
    auto& main = o.AddBehaviour<platform::Camera>();
    EXPECT_EQ(platform::Camera::Main(), &main);
    // Disabling the tagged camera makes the lookup fall back to the untagged one, so the result
    // can't be a pointer remembered from the call before.
    main.SetEnabled(false);
    EXPECT_EQ(platform::Camera::Main(), &other);
}

TEST(Material, NamedColoursDefaultToWhiteMainAndBlackOthers) {
    platform::Material m;
    EXPECT_EQ(m.MainColor(), Color::White());
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::Black());
    m.SetColor("_EmissionColor", Color::Red());
    m.SetMainColor({0, 0, 1, 1});
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::Red());
    EXPECT_EQ(m.GetColor("_Color"), (Color{0, 0, 1, 1}));
}

using Rgba = std::array<unsigned char, 4>;

TEST(SceneRenderer, DrawsByDepthThenOrderAndSkipsDisabledRenderers) {
    Field f;
    platform::OffscreenFrame frame(540, 960);
    ASSERT_TRUE(frame.Valid());
    // World (0, 0) is pixel (270, 480); (2, 0) is (390, 480); 60 pixels per unit.
    f.Shape("Far", {0, 0, 1}, Color::Red());
    f.Shape("Near", {0, 0, -1}, {0, 0, 1, 1});  // nearer: drawn over the far one
    f.Shape("Low", {2, 0, 0}, Color::Red(), 5);
    // Same place and depth as Low, so only the order decides: 6 is drawn after 5 and green covers
    // red.
    f.Shape("High", {2, 0, 0}, {0, 1, 0, 1}, 6);
    auto& hidden = f.Shape("Hidden", {-2, 0, 0}, Color::White());
    auto& glowing = f.Shape("Glow", {0, 3, 0}, {0.5f, 0, 0, 1});
    // Emission is added to the main colour: 0.5 + 0.5 gives full red, 255, at pixel (270, 660),
    // three units above the centre.
    glowing.GetMaterial().SetColor("_EmissionColor", {0.5f, 0, 0, 0});
    hidden.SetEnabled(false);
    f.rt.Frame(1.0f / 60);
    frame.Render();
    EXPECT_EQ(frame.Pixel(270, 480), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(frame.Pixel(390, 480), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(frame.Pixel(150, 480), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(frame.Pixel(270, 660), (Rgba{255, 0, 0, 255}));
    // The circle has diameter 1 (30 pixels radius): inside at 25, outside at 35.
    EXPECT_EQ(frame.Pixel(270 + 25, 480), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(frame.Pixel(270 + 35, 480), (Rgba{0, 0, 0, 255}));
}

TEST(SceneRenderer, SeeThroughShapesBlendEvenlyAcrossTheirArea) {
    Field f;
    platform::OffscreenFrame frame(540, 960);
    for (const char* kind : {"roundedBox", "capsule", "box"}) {
        auto& r = f.Shape(kind, {0, 0, 0}, {1, 1, 1, 0.5f});
        r.SetShape(kind);
        // 180 by 120 pixels, with corners of 30 pixels. The point 45 above the centre therefore
        // lies in the band beside the rounded corners, where a shape put together from overlapping
        // pieces would blend twice.
        r.SetSize({3, 2});
        r.SetRadius(0.5f);
        f.rt.Frame(1.0f / 60);
        frame.Render();
        // The centre and a point near the top edge are covered once each.
        EXPECT_EQ(frame.Pixel(270, 480), frame.Pixel(270, 480 + 45)) << kind;
        // Half-transparent white over black is 127.5, rounded to 128. A second coat would bring it
        // to about 191.
        EXPECT_EQ(frame.Pixel(270, 480)[0], 128) << kind;
        // The shape stays in the scene, so it has to be switched off or the next kind would blend
        // on top of it.
        r.SetEnabled(false);
    }
}

TEST(SceneRenderer, OnlyTheMainAndPersistentScenesAreDrawn) {
    Field f;
    platform::OffscreenFrame frame(540, 960);
    // This scene is neither the main one nor persistent. A default material is white, so the ghost
    // would show against the black background if it were drawn.
    auto& preview = f.rt.CreateScene("Preview").CreateObject("Ghost");
    preview.AddBehaviour<platform::ShapeRenderer>();
    f.rt.Frame(1.0f / 60);
    frame.Render();
    EXPECT_EQ(frame.Pixel(270, 480), (Rgba{0, 0, 0, 255}));
}

TEST(TextLabel, UnchangedLabelsReuseTheirRenderedLines) {
    Field f;
    platform::OffscreenFrame frame(540, 960);
    std::vector<platform::TextLabel*> labels;
    for (int i = 0; i < 2000; ++i) {
        auto& o = f.rt.MainScene().CreateObject("Ball");
        o.SetLocalPosition({static_cast<float>(i % 9) - 4, static_cast<float>(i / 9 % 16) - 8, 0});
        auto& l = o.AddBehaviour<platform::TextLabel>();
        // The texts repeat every ten labels, from "1" to "512", so 2000 labels need just 10
        // rendered lines.
        l.SetText(std::to_string(1 << (i % 10)));
        labels.push_back(&l);
    }
    // Casting to a reference throws std::bad_cast if the frame uses another painter, which fails
    // the test here.
    auto& painter = dynamic_cast<platform::SoftwarePainter&>(frame.GetPainter());
    frame.Render();
    frame.Render();
    EXPECT_EQ(painter.RenderedTextLines(), 10u);
    // "4096" is the one text not seen before, which takes the count from 10 to 11.
    labels[7]->SetText("4096");
    labels[8]->SetText("1");  // already rendered for other labels
    frame.Render();
    EXPECT_EQ(painter.RenderedTextLines(), 11u);
    labels[7]->SetColor(Color::Red());  // colour is a tint, not a new line
    frame.Render();
    EXPECT_EQ(painter.RenderedTextLines(), 11u);
}

// A label in its backing's colour shows only the backing: "1" fits inside the backing's disc, so
// it must be the very disc a circle of that radius draws (soft edge and all); a wide line
// stretches it sideways past the disc into a capsule of the disc's height.
TEST(TextLabel, ABackingAsWideAsItsDiscIsThatDiscAndAWiderLineStretchesIt) {
    auto frameOf = [](const std::string& json) {
        Field f;
        std::string error;
        auto tree = platform::TemplateReader::Read(nlohmann::ordered_json::parse(json), "label.json", error);
        EXPECT_TRUE(tree) << error;
        if (tree) platform::Instantiate(*tree);
        platform::OffscreenFrame frame(540, 960);
        frame.Render();
        auto& painter = dynamic_cast<platform::SoftwarePainter&>(frame.GetPainter());
        return std::vector<unsigned char>(painter.Pixels(), painter.Pixels() + 540 * 960 * 4);
    };
    auto label = [](const char* text) {
        return std::string(R"({"name": "L", "position": [0.3, 0.2, 0], "behaviours": [{"type": "TextLabel", "text": ")") +
               text + R"(", "fontSize": 0.24, "outline": false, "colors": ["#ffd23f"], "backing": "#ffd23f", "backingRadius": 0.4}]})";
    };
    const auto disc = frameOf(R"({"name": "C", "position": [0.3, 0.2, 0], "behaviours": [
        {"type": "ShapeRenderer", "shape": "circle", "size": [0.8, 0.8], "colors": ["#ffd23f"]}]})");
    EXPECT_EQ(frameOf(label("1")), disc);
    // The lit width of each row: the wide line's backing is wider on its middle row and as high.
    auto lit = [](const std::vector<unsigned char>& px, int row) {
        int n = 0;
        for (int x = 0; x < 540; ++x) n += px[(static_cast<size_t>(row) * 540 + static_cast<size_t>(x)) * 4] > 128;
        return n;
    };
    auto rows = [&](const std::vector<unsigned char>& px) {
        int n = 0;
        for (int y = 0; y < 960; ++y) n += lit(px, y) > 0;
        return n;
    };
    const auto wide = frameOf(label("888888888888"));
    int middle = 0;
    for (int y = 0; y < 960; ++y)
        if (lit(disc, y) > lit(disc, middle)) middle = y;
    EXPECT_GT(lit(wide, middle), lit(disc, middle) * 3 / 2);
    EXPECT_NEAR(rows(wide), rows(disc), 2);
}

TEST(SoftwarePainter, TextStillDrawsAfterAnEarlierPainterIsGone) {
    auto first = std::make_unique<platform::SoftwarePainter>(64, 32);
    platform::SoftwarePainter second(64, 32);
    first->Text("8", {32, 16}, 24, Color::White());
    // The first painter has to draw this very text and size and then go away before the second
    // draws, so that anything the two share is put to use after its first user is destroyed.
    first.reset();
    second.Clear(Color::Black());
    second.Text("8", {32, 16}, 24, Color::White());
    int lit = 0;
    for (int i = 0; i < 64 * 32; ++i) lit += second.Pixels()[4 * i] > 128;
    EXPECT_GT(lit, 20);
}

TEST(ParticleEffect, BurstFliesAndEndsAfterItsLifetime) {
    Field f;
    auto& o = f.rt.MainScene().CreateObject("Burst");
    auto& p = o.AddBehaviour<platform::ParticleEffect>();
    // A frame passes before Play to show that the effect doesn't start by itself.
    f.rt.Frame(1.0f / 60);
    EXPECT_FALSE(p.IsPlaying());
    p.Play();
    EXPECT_EQ(p.ParticleCount(), 16u);
    f.rt.Run(30);  // 0.5 s of a 0.6 s lifetime
    EXPECT_TRUE(p.IsPlaying());
    // Rendered while particles are still alive, so the drawing path runs too; no pixel is checked.
    platform::OffscreenFrame frame(540, 960);
    frame.Render();
    // Forty frames in all, about 0.67 s, which is past the 0.6 s lifetime.
    f.rt.Run(10);
    EXPECT_FALSE(p.IsPlaying());
}

// An effect between bursts draws nothing, so the field's walk leaves it out; each burst brings
// it back at the place it had among renderers of its depth and order (before the one enabled
// after it). Switched off and on, it counts as enabled last, as any renderer does.
TEST(ParticleEffect, IdleEffectsLeaveTheDrawOrderAndBurstsComeBackInPlace) {
    Field f;
    auto& before = f.Shape("Before", {0, 0, 0}, Color::Red(), 3);
    auto& o = f.rt.MainScene().CreateObject("Burst");
    auto& fx = o.AddBehaviour<platform::ParticleEffect>();
    fx.SetOrder(3);
    auto& after = f.Shape("After", {0, 0, 0}, Color::Red(), 3);
    using Order = std::vector<platform::Renderer*>;
    const Order idle{&before, &after};
    f.rt.Frame(1.0f / 60);
    EXPECT_EQ(platform::Renderer::InDrawOrder(), idle);
    for (int burst = 0; burst < 2; ++burst) {
        fx.Play();
        EXPECT_EQ(platform::Renderer::InDrawOrder(), (Order{&before, &fx, &after})) << burst;
        f.rt.Run(40);  // past the 0.6 s lifetime
        EXPECT_EQ(platform::Renderer::InDrawOrder(), idle) << burst;
    }
    fx.SetEnabled(false);
    fx.SetEnabled(true);
    EXPECT_EQ(platform::Renderer::InDrawOrder(), idle);
    fx.Play();
    EXPECT_EQ(platform::Renderer::InDrawOrder(), (Order{&before, &after, &fx}));
    // Switched off mid-burst it leaves; switched on again it draws what is still flying.
    fx.SetEnabled(false);
    EXPECT_EQ(platform::Renderer::InDrawOrder(), idle);
    fx.SetEnabled(true);
    EXPECT_EQ(platform::Renderer::InDrawOrder(), (Order{&before, &after, &fx}));
}

}  // namespace
