#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/Painter.h"

struct SDL_Renderer;

namespace platform {

// The Painter on a backend renderer (software or accelerated), drawing a frame through few
// calls: shapes, discs, rings, sprites and text all become textured triangles over one atlas
// texture, handed to the renderer in one geometry call at the end of the frame. Text is laid
// out from glyphs in the atlas, each rendered once per size, weight and rim, so a changed number
// costs no new texture. The picture is the software painter's within blending differences.
class SdlPainter final : public Painter {
public:
    // `renderer` stays owned by the caller and must outlive the painter.
    SdlPainter(SDL_Renderer* renderer, int width, int height);
    ~SdlPainter() override;
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Logical size in pixels: the frame's, or the letterboxed area of a window.
    void SetSize(int width, int height);
    // Starts a frame; the caller presents or reads it after EndFrame.
    void BeginFrame();
    void EndFrame();
    // Textures must be made again (the renderer lost its targets).
    void DropTextures();
    // Glyphs and lines not drawn before are made (the font opened at the size, the line laid out,
    // the glyphs rasterised, the atlas updated) only until `deadline`; a text that needs one after
    // it is left out of the frame, and TextHeldBack says so until the next BeginFrame. Without a
    // deadline every glyph is made (the default).
    void LimitNewGlyphs(std::optional<std::chrono::steady_clock::time_point> deadline);
    bool TextHeldBack() const;

    int Width() const override;
    int Height() const override;
    void Clear(Color c) override;
    void FillRect(Vec2 min, Vec2 max, Color c) override;
    void FillRoundedRect(Vec2 min, Vec2 max, float radius, Color c) override;
    void FillCircle(Vec2 centre, float radius, Color c) override;
    void FillRing(Vec2 centre, float outerRadius, float thickness, Color c) override;
    void FillCapsule(Vec2 a, Vec2 b, float radius, Color c) override;
    void Line(Vec2 a, Vec2 b, float thickness, Color c) override;
    void FillQuad(const Vec2 corners[4], Color c) override;
    void FillConvex(const Vec2* points, size_t count, Color c) override;
    void Sprite(const std::string& sprite, Vec2 min, Vec2 max, Color tint, float degrees = 0) override;
    Vec2 SpriteSize(const std::string& sprite) override;
    void Text(const std::string& text, Vec2 anchor, float pixelHeight, Color c, Align align = Align::Center,
              bool bold = false, bool outline = false) override;
    Vec2 MeasureText(const std::string& text, float pixelHeight, bool bold = false) override;
    void LabelledDisc(Vec2 centre, float radius, Color disc, const std::string& text, float pixelHeight, Color c,
                      bool outline) override;

    // Calls into the renderer that draw (clears, geometry, copies) since BeginFrame.
    size_t DrawCalls() const;
    // Times the atlas was full and started over since creation.
    size_t AtlasStarts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
