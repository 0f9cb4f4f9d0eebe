#include "platform/render/SoftwarePainter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "platform/render/SpriteLoader.h"
#include "platform/window/TextLineCache.h"

namespace platform {

namespace {
constexpr float kPi = 3.14159265358979f;
// Largest outer radius in pixels that is drawn from a cached mask. It keeps a mask within 130 by
// 130 pixels; Round() works out larger shapes pixel by pixel.
constexpr float kMaxStampRadius = 64;

struct Rgba8 {
    unsigned r, g, b, a;
};

// Geometry comes from data files and from the physics: a coordinate that is not finite draws
// nothing, and every coordinate is clamped in float before it becomes a pixel index, since a
// float beyond an int's range does not convert.
constexpr float kMaxTextPixels = 2048;

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Callers pass bounds such as 0..height for a first index and -1..height - 1 for a last one, so a
// shape wholly outside the frame gives first > last and its loop does not run.
int ToPixel(float v, int lo, int hi) {
    return static_cast<int>(std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)));
}

// Rounds half up, which for these non-negative channels is what lround does, without its call.
Rgba8 ToRgba8(Color c) {
    // The test v > 0 is false for NaN too, so such a channel becomes 0 rather than an undefined
    // conversion. 0.5 gives 127.5 + 0.5 = 128.
    auto b = [](float v) { return static_cast<unsigned>(v > 0 ? std::min(v, 1.0f) * 255 + 0.5f : 0.0f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// x / 255, rounded, for x in 0..65025.
inline unsigned Div255(unsigned x) {
    // For 255 * 128 = 32640: adding 128 gives 32768, adding its own high byte 128 gives 32896, and
    // the shift leaves 128.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Div255 of the two 16-bit halves of x at once, each in 0..65025: no carry crosses between them.
inline std::uint32_t Div255Halves(std::uint32_t x) {
    // The largest half reaches 65025 + 128 + 254 = 65407, still below 65536.
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// Red with blue and green with alpha, each pair in the halves of one word. The alpha lane blends
// 255 over the pixel's alpha, which is a + Div255(alpha * (255 - a)) exactly.
inline void Blend(std::uint32_t& d, unsigned r, unsigned g, unsigned b, unsigned a) {
    // The two early returns give what the formula below would give for an opaque frame pixel,
    // without the multiplications.
    if (a == 0) return;
    if (a == 255) {
        d = r | (g << 8) | (b << 16) | 0xff000000u;
        return;
    }
    // The weights a and inv add up to 255, so no half exceeds 255 * 255 = 65025, the limit of
    // Div255Halves(). Full red at alpha 128 over black gives 255 * 128 / 255 = 128.
    const unsigned inv = 255 - a;
    std::uint32_t rb = (r | (b << 16)) * a + (d & 0x00ff00ffu) * inv;
    std::uint32_t ga = (g | (255u << 16)) * a + ((d >> 8) & 0x00ff00ffu) * inv;
    d = Div255Halves(rb) | (Div255Halves(ga) << 8);
}

// Two pixels as eight 16-bit channels. Every step of the blend below is exact at alpha 0 (the
// pixel stays) and 255 (the colour replaces it), so a row blends without branches.
typedef std::uint16_t U16x8 __attribute__((vector_size(16)));
typedef std::uint8_t U8x8 __attribute__((vector_size(8)));

// The lanes must be unsigned: sums reach 65407, which fits 16 bits but would be negative in a
// signed lane, and the shifts would then go wrong.
inline U16x8 Div255(U16x8 x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Two line pixels, tinted channel by channel, over two frame pixels, each widened to 16-bit
// lanes: the same bytes as Blend() of the tinted colour at the tinted alpha.
inline U16x8 BlendLanes(U16x8 line, U16x8 frame, U16x8 tints) {
    U16x8 c = Div255(line * tints);
    // Copies each pixel's tinted alpha over its four lanes. This must come before the next line,
    // which overwrites the alpha lanes with 255 so that an opaque frame pixel stays opaque.
    U16x8 a = __builtin_shufflevector(c, c, 3, 3, 3, 3, 7, 7, 7, 7);
    c |= U16x8{0, 0, 0, 255, 0, 0, 0, 255};
    return Div255(c * a + frame * (255 - a));
}

// Blends two line pixels onto out[0..1].
inline void BlendPair(std::uint32_t* out, const std::uint32_t* src, U16x8 tints) {
    U8x8 sb, db;
    std::memcpy(&sb, src, sizeof sb);
    std::memcpy(&db, out, sizeof db);
    U16x8 r = BlendLanes(__builtin_convertvector(sb, U16x8), __builtin_convertvector(db, U16x8), tints);
    U8x8 rb = __builtin_convertvector(r, U8x8);
    std::memcpy(out, &rb, sizeof rb);
}

#if defined(__SSE2__)
// Four line pixels onto out[0..3], widened and narrowed in SSE2 instructions: the 8-byte loads of
// BlendPair compile to loading each half twice, in the game's busiest loop (every popup and ball
// label).
inline void BlendQuad(std::uint32_t* out, const std::uint32_t* src, U16x8 tints) {
    const __m128i zero = _mm_setzero_si128();
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    auto half = [&](__m128i line, __m128i frame) {
        return std::bit_cast<__m128i>(BlendLanes(std::bit_cast<U16x8>(line), std::bit_cast<U16x8>(frame), tints));
    };
    __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
}
#elif defined(__wasm_simd128__)
// The same four pixels in WebAssembly's 128-bit instructions (the browser build with -msimd128).
// This C++ library has no std::bit_cast; the compiler's builtin is the same conversion.
inline void BlendQuad(std::uint32_t* out, const std::uint32_t* src, U16x8 tints) {
    v128_t s = wasm_v128_load(src);
    v128_t d = wasm_v128_load(out);
    auto half = [&](v128_t line, v128_t frame) {
        return __builtin_bit_cast(v128_t, BlendLanes(__builtin_bit_cast(U16x8, line), __builtin_bit_cast(U16x8, frame), tints));
    };
    v128_t lo = half(wasm_u16x8_extend_low_u8x16(s), wasm_u16x8_extend_low_u8x16(d));
    v128_t hi = half(wasm_u16x8_extend_high_u8x16(s), wasm_u16x8_extend_high_u8x16(d));
    wasm_v128_store(out, wasm_u8x16_narrow_i16x8(lo, hi));
}
#endif

U16x8 Tints(Rgba8 t) {
    const auto r = static_cast<std::uint16_t>(t.r), g = static_cast<std::uint16_t>(t.g),
               b = static_cast<std::uint16_t>(t.b), a = static_cast<std::uint16_t>(t.a);
    return U16x8{r, g, b, a, r, g, b, a};
}

// Blends the pixels of row `src` [x0, x1), tinted, onto row `line` from its column `left` on
// (src column x onto line column left + x). Pointers are formed only inside the rows: a shape past
// the left side has left < 0.
inline void BlendRun(std::uint32_t* line, int left, const std::uint32_t* src, int x0, int x1, U16x8 tints) {
    if (x1 <= x0) return;
    std::uint32_t* out = line + (left + x0);
    const std::uint32_t* in = src + x0;
    const int n = x1 - x0;
    int x = 0;
#if defined(__SSE2__) || defined(__wasm_simd128__)
    for (; x + 4 <= n; x += 4) BlendQuad(out + x, in + x, tints);
#endif
    for (; x + 2 <= n; x += 2) BlendPair(out + x, in + x, tints);
    if (x < n) {
        std::uint32_t s = in[x];
        Blend(out[x], Div255((s & 0xff) * tints[0]), Div255(((s >> 8) & 0xff) * tints[1]),
              Div255(((s >> 16) & 0xff) * tints[2]), Div255((s >> 24) * tints[3]));
    }
}

// An opaque disc's soft edge, a few pixels each side of a row: mask columns [x0, x1) onto row
// `line` from its column `left` on, in the colour at the mask's coverage. The same bytes as
// BlendRun of the white mask tinted by the colour, without widening pixels that come one or two
// at a time.
inline void EdgeRun(std::uint32_t* line, int left, const unsigned char* cover, int x0, int x1, Rgba8 c) {
    for (int x = x0; x < x1; ++x) Blend(line[left + x], c.r, c.g, c.b, cover[x]);
}

// Number of segments for a full circle, from 12 to 72: radius 50 gives 40. A NaN radius fails the
// comparison and gets 12, so it never reaches the conversion to int.
int Segments(float radius) { return radius > 0 ? static_cast<int>(std::clamp(radius * 0.6f + 10, 12.0f, 72.0f)) : 12; }

// Appends steps + 1 points, both ends included; steps must be above 0. Angles grow
// counterclockwise with y up, and callers append several arcs to one list, so the gaps between
// arcs become the polygon's straight sides.
void Arc(std::vector<Vec2>& out, Vec2 centre, float radius, float a0, float a1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
        out.push_back({centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius});
    }
}

struct Mask {
    int size = 0;
    std::vector<unsigned char> cover;
    // The coverage as white pixels of that alpha, packed as text lines are: a disc blends as a
    // tinted line does, four pixels at a time.
    std::vector<std::uint32_t> packed;
    // Per row: the columns with any coverage [from, to), and the fully covered run inside [solidFrom, solidTo).
    struct Row {
        int from = 0, to = 0, solidFrom = 0, solidTo = 0;
    };
    std::vector<Row> rows;
};

// Coverage of a disc (thickness 0) or ring, sampled at pixel centres with a one-pixel soft edge.
float Coverage(float d, float outer, float inner, bool ring) {
    // The edge fades over one pixel centred on the radius: with outer 10, a distance of 9.5 gives
    // 1, 10 gives 0.5 and 10.5 gives 0. A ring also fades at its inner radius, and the smaller
    // value wins.
    float c = std::clamp(outer - d + 0.5f, 0.0f, 1.0f);
    if (ring) c = std::min(c, std::clamp(d - inner + 0.5f, 0.0f, 1.0f));
    return c;
}
}  // namespace

struct SoftwarePainter::Impl {
    int width, height;
    std::vector<std::uint32_t> pixels;
    TextLineCache lines;
    std::map<std::pair<int, int>, Mask> masks;
    // Per row of the polygon being filled: its leftmost and rightmost edge crossing.
    std::vector<float> spanLeft, spanRight;

    void Span(int row, int x0, int x1, Rgba8 c) {
        if (row < 0 || row >= height) return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, width);
        if (x1 <= x0) return;
        std::uint32_t* p = pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        if (c.a == 255) {
            std::fill(p + x0, p + x1, c.r | (c.g << 8) | (c.b << 16) | 0xff000000u);
            return;
        }
        for (int x = x0; x < x1; ++x) Blend(p[x], c.r, c.g, c.b, c.a);
    }

    // Fills a convex polygon (bottom-left origin) at pixel centres. A row's span runs between the
    // leftmost and rightmost crossing of its centre line with the edges; each edge visits only the
    // rows it crosses, so a polygon costs its rows plus its edges, not their product.
    void Convex(const Vec2* pts, size_t n, Color color) {
        Rgba8 c = ToRgba8(color);
        if (n < 3 || c.a == 0) return;
        for (size_t i = 0; i < n; ++i)
            if (!Finite(pts[i])) return;
        float top = 1e30f, bottom = -1e30f;
        for (size_t i = 0; i < n; ++i) {
            float y = static_cast<float>(height) - pts[i].y;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        int r0 = ToPixel(std::ceil(top - 0.5f), 0, height);
        int r1 = ToPixel(std::floor(bottom - 0.5f), -1, height - 1);
        if (r1 < r0) return;
        const size_t rows = static_cast<size_t>(r1 - r0 + 1);
        spanLeft.assign(rows, 1e30f);
        spanRight.assign(rows, -1e30f);
        auto centre = [&](int row) { return static_cast<float>(height) - (static_cast<float>(row) + 0.5f); };
        for (size_t i = 0; i < n; ++i) {
            Vec2 p = pts[i], q = pts[i + 1 == n ? 0 : i + 1];
            if (p.y == q.y) continue;
            // The rows whose centre lies in [low, high) of the edge, found from the estimate one
            // row wider each way and then tested exactly as a crossing.
            float low = std::min(p.y, q.y), high = std::max(p.y, q.y);
            int from = std::max(r0, ToPixel(std::floor(static_cast<float>(height) - high - 0.5f), r0 - 1, r1 + 1) - 1);
            int to = std::min(r1, ToPixel(std::ceil(static_cast<float>(height) - low - 0.5f), r0 - 1, r1 + 1) + 1);
            for (int row = from; row <= to; ++row) {
                float yc = centre(row);
                if ((yc < p.y) == (yc < q.y)) continue;
                float x = p.x + (yc - p.y) * (q.x - p.x) / (q.y - p.y);
                size_t k = static_cast<size_t>(row - r0);
                spanLeft[k] = std::min(spanLeft[k], x);
                spanRight[k] = std::max(spanRight[k], x);
            }
        }
        for (int row = r0; row <= r1; ++row) {
            float xl = spanLeft[static_cast<size_t>(row - r0)], xr = spanRight[static_cast<size_t>(row - r0)];
            // Far-apart points can overflow the intersection: such a row draws nothing.
            if (!(xl <= xr) || !std::isfinite(xl) || !std::isfinite(xr)) continue;
            Span(row, ToPixel(std::ceil(xl - 0.5f), 0, width), ToPixel(std::ceil(xr - 0.5f), 0, width), c);
        }
    }
    void Convex(const std::vector<Vec2>& pts, Color color) { Convex(pts.data(), pts.size(), color); }

    const Mask& StampMask(int outerHalf, int thickHalf) {
        auto k = std::make_pair(outerHalf, thickHalf);
        auto it = masks.find(k);
        if (it != masks.end()) return it->second;
        Mask m;
        float outer = static_cast<float>(outerHalf) / 2, inner = outer - static_cast<float>(thickHalf) / 2;
        m.size = static_cast<int>(std::ceil(2 * outer)) + 2;
        m.cover.resize(static_cast<size_t>(m.size) * static_cast<size_t>(m.size));
        float c = static_cast<float>(m.size) / 2;
        for (int y = 0; y < m.size; ++y)
            for (int x = 0; x < m.size; ++x) {
                float d = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
                m.cover[static_cast<size_t>(y * m.size + x)] =
                    static_cast<unsigned char>(std::lround(Coverage(d, outer, inner, thickHalf > 0) * 255));
            }
        m.packed.resize(m.cover.size());
        for (size_t i = 0; i < m.cover.size(); ++i) m.packed[i] = 0x00ffffffu | (std::uint32_t{m.cover[i]} << 24);
        m.rows.resize(static_cast<size_t>(m.size));
        for (int y = 0; y < m.size; ++y) {
            const unsigned char* row = m.cover.data() + static_cast<size_t>(y) * static_cast<size_t>(m.size);
            Mask::Row& r = m.rows[static_cast<size_t>(y)];
            r.from = m.size;
            for (int x = 0; x < m.size; ++x)
                if (row[x]) r.from = std::min(r.from, x), r.to = x + 1;
            // A disc's fully covered pixels of a row are one run; a ring's cross its hole, so
            // rings get none.
            r.solidFrom = r.solidTo = r.from;
            if (thickHalf == 0) {
                int x = r.from;
                while (x < r.to && row[x] != 255) ++x;
                r.solidFrom = x;
                while (x < r.to && row[x] == 255) ++x;
                r.solidTo = x;
            }
        }
        return masks[k] = std::move(m);
    }

    // Blends a mask in colour `c` with its top-left corner at (left, topRow). An opaque colour
    // fills each row's solid run, or copies it from `solidFrom` (the mask's size a side) when given.
    void Stamp(const Mask& m, int left, int topRow, Rgba8 c, const std::uint32_t* solidFrom) {
        const std::uint32_t solid = c.r | (c.g << 8) | (c.b << 16) | 0xff000000u;
        const U16x8 tints = Tints(c);
        for (int y = 0; y < m.size; ++y) {
            int row = topRow + y;
            if (row < 0 || row >= height) continue;
            // Mask column x is pixel left + x of the row; x0..x1 keeps it inside the row, and
            // pointers are formed only there (a disc past the left side has left < 0).
            std::uint32_t* line = pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(m.size);
            const Mask::Row& r = m.rows[static_cast<size_t>(y)];
            int x0 = std::max(r.from, -left), x1 = std::min(r.to, width - left);
            if (c.a == 255 && r.solidTo > r.solidFrom) {
                // A row whose solid run lies past the frame's right side is all edge up to the side.
                int s0 = std::max(r.solidFrom, x0), s1 = std::min(r.solidTo, x1);
                const unsigned char* alpha = m.cover.data() + at;
                EdgeRun(line, left, alpha, x0, std::min(s0, x1), c);
                if (s1 <= s0) {
                } else if (solidFrom) {
                    std::copy(solidFrom + at + s0, solidFrom + at + s1, line + left + s0);
                } else {
                    std::fill(line + left + s0, line + left + s1, solid);
                }
                EdgeRun(line, left, alpha, std::max(s1, x0), x1, c);
                continue;
            }
            BlendRun(line, left, m.packed.data() + at, x0, x1, tints);
        }
    }

    // A disc's pixels with a text line blended on them as the frame would hold them after the
    // disc and then the line were drawn; `whole` when the line's ink lies on the disc's solid
    // pixels only, so that copying these solid pixels gives the frame the same bytes.
    struct LabelPicture {
        std::vector<std::uint32_t> solid;
        bool whole = false;
    };
    // A label's pictures by text, size, rim, disc and colours: the line's size, to place it
    // without looking the line up, and a picture for each way the disc's and line's corners round.
    struct LabelSet {
        int width = 0, height = 0;
        std::map<std::pair<int, int>, LabelPicture> pictures;
    };
    std::unordered_map<std::string, LabelSet> labels;
    size_t labelBytes = 0;
    std::string labelKey;

    LabelPicture Label(const Mask& m, Rgba8 disc, const TextPixels& line, int dx, int dy, Rgba8 tint) {
        LabelPicture p;
        const size_t size = static_cast<size_t>(m.size);
        p.solid.assign(size * size, disc.r | (disc.g << 8) | (disc.b << 16) | 0xff000000u);
        p.whole = true;
        const U16x8 tints = Tints(tint);
        for (int y = 0; y < line.height && p.whole; ++y) {
            auto [inkFrom, inkTo] = line.ink[static_cast<size_t>(y)];
            if (inkTo <= inkFrom) continue;
            const int row = dy + y;
            if (row < 0 || row >= m.size) {
                p.whole = false;
                break;
            }
            const Mask::Row& r = m.rows[static_cast<size_t>(row)];
            if (dx + inkFrom < r.solidFrom || dx + inkTo > r.solidTo) {
                p.whole = false;
                break;
            }
            BlendRun(p.solid.data() + static_cast<size_t>(row) * size, dx,
                     line.packed.data() + static_cast<size_t>(y) * static_cast<size_t>(line.width), inkFrom, inkTo, tints);
        }
        if (!p.whole) p.solid.clear();
        labelBytes += p.solid.size() * sizeof(std::uint32_t);
        return p;
    }

    void Round(Vec2 centre, float outer, float thickness, Color color) {
        Rgba8 c = ToRgba8(color);
        if (c.a == 0 || !(outer > 0) || !std::isfinite(outer) || !std::isfinite(thickness) || !Finite(centre)) return;
        bool ring = thickness > 0;
        float cx = centre.x, cy = static_cast<float>(height) - centre.y;
        // Wholly off the frame: nothing to draw, and the pixel arithmetic below stays in range.
        if (cx + outer < -1 || cx - outer > static_cast<float>(width) + 1 || cy + outer < -1 ||
            cy - outer > static_cast<float>(height) + 1)
            return;
        if (outer <= kMaxStampRadius) {
            int oh = std::max(1, static_cast<int>(std::lround(outer * 2)));
            int th = ring ? std::max(1, static_cast<int>(std::lround(thickness * 2))) : 0;
            const Mask& m = StampMask(oh, th);
            int left = static_cast<int>(std::lround(cx - static_cast<float>(m.size) / 2));
            int topRow = static_cast<int>(std::lround(cy - static_cast<float>(m.size) / 2));
            Stamp(m, left, topRow, c, nullptr);
            return;
        }
        float inner = outer - thickness;
        int r0 = ToPixel(cy - outer - 1, 0, height), r1 = ToPixel(cy + outer + 1, -1, height - 1);
        int c0 = ToPixel(cx - outer - 1, 0, width), c1 = ToPixel(cx + outer + 1, -1, width - 1);
        for (int row = r0; row <= r1; ++row) {
            std::uint32_t* p = pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
            for (int x = c0; x <= c1; ++x) {
                float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(row) + 0.5f - cy);
                float cover = Coverage(d, outer, inner, ring);
                if (cover > 0) Blend(p[x], c.r, c.g, c.b, static_cast<unsigned>(std::lround(cover * static_cast<float>(c.a))));
            }
        }
    }

    // Blends a text line with its top-left corner at (left, topRow), tinted.
    void Block(const TextPixels& block, int left, int topRow, Rgba8 tint) {
        const int w = block.width, h = block.height;
        const int y0 = std::max(0, -topRow), y1 = std::min(h, height - topRow);
        const U16x8 tints = Tints(tint);
        for (int y = y0; y < y1; ++y) {
            // Block column x is pixel left + x of the row; pointers are formed only inside the row.
            std::uint32_t* line = pixels.data() + static_cast<size_t>(topRow + y) * static_cast<size_t>(width);
            const std::uint32_t* word = block.packed.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
            auto [inkFrom, inkTo] = block.ink[static_cast<size_t>(y)];
            BlendRun(line, left, word, std::max(inkFrom, -left), std::min(inkTo, width - left), tints);
        }
    }
};

// Sizes below 1 become 1, so the pixel array is never empty and height - 1 is a valid row. The
// frame starts opaque black.
SoftwarePainter::SoftwarePainter(int width, int height) : _impl(std::make_unique<Impl>()) {
    _impl->width = std::max(1, width);
    _impl->height = std::max(1, height);
    _impl->pixels.assign(static_cast<size_t>(_impl->width) * static_cast<size_t>(_impl->height), 0xff000000u);
}

SoftwarePainter::~SoftwarePainter() = default;

void SoftwarePainter::BeginFrame() { _impl->lines.BeginFrame(); }

void SoftwarePainter::EndFrame() { _impl->lines.EndFrame(); }

const unsigned char* SoftwarePainter::Pixels() const {
    return reinterpret_cast<const unsigned char*>(_impl->pixels.data());
}

int SoftwarePainter::Width() const { return _impl->width; }
int SoftwarePainter::Height() const { return _impl->height; }

void SoftwarePainter::Clear(Color c) {
    Rgba8 k = ToRgba8(c);
    // The colour's alpha is ignored and the frame is set opaque, which the blends then preserve.
    std::fill(_impl->pixels.begin(), _impl->pixels.end(), k.r | (k.g << 8) | (k.b << 16) | 0xff000000u);
}

void SoftwarePainter::FillRect(Vec2 min, Vec2 max, Color c) {
    Vec2 pts[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
    _impl->Convex(pts, 4, c);
}

void SoftwarePainter::FillRoundedRect(Vec2 min, Vec2 max, float radius, Color c) {
    // The radius is cut to half the shorter side so that the corner arcs cannot overlap. Half a
    // pixel or less, negative values included, is drawn as a plain rectangle.
    float r = std::min({radius, (max.x - min.x) / 2, (max.y - min.y) / 2});
    if (r <= 0.5f) return FillRect(min, max, c);
    // A quarter of the full circle's segments for each corner: radius 20 gives 22 / 4 = 5 steps.
    int steps = std::max(3, Segments(r) / 4);
    std::vector<Vec2> pts;
    Arc(pts, {max.x - r, min.y + r}, r, -kPi / 2, 0, steps);
    Arc(pts, {max.x - r, max.y - r}, r, 0, kPi / 2, steps);
    Arc(pts, {min.x + r, max.y - r}, r, kPi / 2, kPi, steps);
    Arc(pts, {min.x + r, min.y + r}, r, kPi, 1.5f * kPi, steps);
    _impl->Convex(pts, c);
}

void SoftwarePainter::FillCircle(Vec2 centre, float radius, Color c) { _impl->Round(centre, radius, 0, c); }

void SoftwarePainter::FillRing(Vec2 centre, float outerRadius, float thickness, Color c) {
    if (thickness >= outerRadius) return FillCircle(centre, outerRadius, c);
    // The minimum of 0.5 keeps a ring of zero thickness a thin ring, since Round() takes 0 to mean
    // a filled disc.
    _impl->Round(centre, outerRadius, std::max(thickness, 0.5f), c);
}

void SoftwarePainter::FillCapsule(Vec2 a, Vec2 b, float radius, Color c) {
    Vec2 d = b - a;
    // With a equal to b the angle is atan2(0, 0) = 0 and the two half circles close into a full
    // one.
    float angle = std::atan2(d.y, d.x);
    int steps = std::max(4, Segments(radius) / 2);
    std::vector<Vec2> pts;
    // For a (0, 0), b (10, 0) and radius 2 the outline runs from (10, -2) round to (10, 2), then
    // from (0, 2) round to (0, -2).
    Arc(pts, b, radius, angle - kPi / 2, angle + kPi / 2, steps);
    Arc(pts, a, radius, angle + kPi / 2, angle + 1.5f * kPi, steps);
    _impl->Convex(pts, c);
}

void SoftwarePainter::Line(Vec2 a, Vec2 b, float thickness, Color c) {
    Vec2 d = b - a;
    float len = d.Length();
    if (len <= 0) return;
    // Half the thickness, at right angles to the line: d (10, 0) with thickness 4 gives (0, 2).
    // Lines are at least a pixel thick, as a thinner one could slip between pixel centres. The
    // length check above prevents a division by zero.
    Vec2 n = Vec2{-d.y, d.x} * (std::max(thickness, 1.0f) / 2 / len);
    Vec2 pts[4] = {a + n, a - n, b - n, b + n};
    _impl->Convex(pts, 4, c);
}

void SoftwarePainter::FillQuad(const Vec2 corners[4], Color c) { _impl->Convex(corners, 4, c); }

void SoftwarePainter::FillConvex(const Vec2* points, size_t count, Color c) { _impl->Convex(points, count, c); }

// Goes through the frame pixels inside the turned sprite's bounding box and maps each back to the
// nearest sprite pixel, so turning and scaling leave no holes.
void SoftwarePainter::Sprite(const std::string& sprite, Vec2 min, Vec2 max, Color tint, float degrees) {
    auto px = SpriteLoader::Load(sprite);
    Rgba8 t = ToRgba8(tint);
    // Swapped x corners ask for a mirrored sprite. They are put in order here, so w is positive
    // for the checks below; swapped y corners draw nothing.
    bool mirrored = max.x < min.x;
    if (mirrored) std::swap(min.x, max.x);
    float w = max.x - min.x, h = max.y - min.y;
    if (!px || t.a == 0 || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(degrees) ||
        !Finite(min))
        return;
    Impl& m = *_impl;
    // Halving before adding keeps the sum of two very large coordinates from overflowing.
    Vec2 centre = min / 2 + max / 2;
    float rad = degrees * kPi / 180, cs = std::cos(rad), sn = std::sin(rad);
    // Half the width and height of the box around the turned sprite: 4 by 2 at 90 degrees gives ex
    // 1 and ey 2.
    float ex = (std::fabs(cs) * w + std::fabs(sn) * h) / 2, ey = (std::fabs(sn) * w + std::fabs(cs) * h) / 2;
    int r0 = ToPixel(static_cast<float>(m.height) - centre.y - ey, 0, m.height);
    int r1 = ToPixel(static_cast<float>(m.height) - centre.y + ey, -1, m.height - 1);
    int c0 = ToPixel(centre.x - ex, 0, m.width), c1 = ToPixel(centre.x + ex, -1, m.width - 1);
    for (int row = r0; row <= r1; ++row) {
        float py = static_cast<float>(m.height) - (static_cast<float>(row) + 0.5f) - centre.y;
        std::uint32_t* p = m.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(m.width);
        for (int x = c0; x <= c1; ++x) {
            float pxl = static_cast<float>(x) + 0.5f - centre.x;
            // Into the sprite's own frame: turn back by the sprite's angle.
            float lx = cs * pxl + sn * py, ly = -sn * pxl + cs * py;
            // u runs left to right and v top to bottom, because sprite rows are stored top first
            // while ly points up.
            float u = lx / w + 0.5f, v = 0.5f - ly / h;
            if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
            // Subtracting from the largest float below 1 keeps u under 1: u = 0 maps to just under
            // 1, the last column, instead of past it.
            if (mirrored) u = std::nextafter(1.0f, 0.0f) - u;
            int sx = std::min(px->width - 1, static_cast<int>(u * static_cast<float>(px->width)));
            int sy = std::min(px->height - 1, static_cast<int>(v * static_cast<float>(px->height)));
            const unsigned char* s = px->rgba.data() + static_cast<size_t>(sy * px->width + sx) * 4;
            if (s[3]) Blend(p[x], Div255(s[0] * t.r), Div255(s[1] * t.g), Div255(s[2] * t.b), Div255(s[3] * t.a));
        }
    }
}

Vec2 SoftwarePainter::SpriteSize(const std::string& sprite) { return SpriteLoader::Size(sprite); }

void SoftwarePainter::Text(const std::string& text, Vec2 anchor, float pixelHeight, Color c, Align align, bool bold,
                           bool outline) {
    Rgba8 t = ToRgba8(c);
    // The negated range check also rejects a NaN height.
    if (text.empty() || !(pixelHeight >= 1 && pixelHeight <= kMaxTextPixels) || t.a == 0 || !Finite(anchor)) return;
    TextPixels* line = _impl->lines.Get(text, pixelHeight, bold, outline).pixels.get();
    if (!line) return;
    float x = anchor.x;
    if (align == Align::Center) x -= static_cast<float>(line->width) / 2;
    else if (align == Align::Right) x -= static_cast<float>(line->width);
    // The anchor's y is the middle of the line for each alignment, while align moves only x: a
    // 40-pixel line centred on x 100 starts at 80.
    float top = static_cast<float>(_impl->height) - anchor.y - static_cast<float>(line->height) / 2;
    // Returning here for lines outside the frame also keeps the rounded positions below within int
    // range.
    if (x + static_cast<float>(line->width) < 0 || x > static_cast<float>(_impl->width) ||
        top + static_cast<float>(line->height) < 0 || top > static_cast<float>(_impl->height))
        return;
    _impl->Block(*line, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(top)), t);
}

void SoftwarePainter::LabelledDisc(Vec2 centre, float radius, Color disc, const std::string& text, float pixelHeight,
                                   Color c, bool outline) {
    Impl& m = *_impl;
    const Rgba8 d = ToRgba8(disc), t = ToRgba8(c);
    // One picture stands for an opaque disc drawn from a mask and the text line on it; anything
    // else is drawn as the two calls would.
    const bool one = d.a == 255 && radius > 0 && radius <= kMaxStampRadius && Finite(centre) && t.a > 0 &&
                     !text.empty() && pixelHeight >= 1 && pixelHeight <= kMaxTextPixels;
    if (!one) return Painter::LabelledDisc(centre, radius, disc, text, pixelHeight, c, outline);
    const float cx = centre.x, cy = static_cast<float>(m.height) - centre.y;
    // Wholly off the frame: neither the disc nor the text on it shows.
    if (cx + radius < -1 || cx - radius > static_cast<float>(m.width) + 1 || cy + radius < -1 ||
        cy - radius > static_cast<float>(m.height) + 1)
        return;
    const Mask& mask = m.StampMask(std::max(1, static_cast<int>(std::lround(radius * 2))), 0);
    const std::uint32_t fields[] = {static_cast<std::uint32_t>(FontCache::Points(pixelHeight)), outline ? 1u : 0u,
                                    static_cast<std::uint32_t>(mask.size), d.r | (d.g << 8) | (d.b << 16),
                                    t.r | (t.g << 8) | (t.b << 16) | (t.a << 24)};
    m.labelKey.assign(reinterpret_cast<const char*>(fields), sizeof fields);
    m.labelKey += text;
    auto set = m.labels.find(m.labelKey);
    const TextPixels* line = nullptr;
    if (set == m.labels.end()) {
        line = m.lines.Get(text, pixelHeight, true, outline).pixels.get();
        if (!line) return Painter::LabelledDisc(centre, radius, disc, text, pixelHeight, c, outline);
        // Pictures are a few kilobytes each; past the budget the table starts over.
        if (m.labelBytes > (4u << 20)) {
            m.labels.clear();
            m.labelBytes = 0;
        }
        m.labelBytes += m.labelKey.size() + sizeof(Impl::LabelSet);
        set = m.labels.emplace(m.labelKey, Impl::LabelSet{line->width, line->height, {}}).first;
    }
    // The disc's and the line's corners as FillCircle and Text place them.
    const int left = static_cast<int>(std::lround(cx - static_cast<float>(mask.size) / 2));
    const int topRow = static_cast<int>(std::lround(cy - static_cast<float>(mask.size) / 2));
    const float x = centre.x - static_cast<float>(set->second.width) / 2;
    const float top = static_cast<float>(m.height) - centre.y - static_cast<float>(set->second.height) / 2;
    const std::pair<int, int> offset{static_cast<int>(std::lround(x)) - left, static_cast<int>(std::lround(top)) - topRow};
    auto picture = set->second.pictures.find(offset);
    if (picture == set->second.pictures.end()) {
        if (!line) line = m.lines.Get(text, pixelHeight, true, outline).pixels.get();
        if (!line) return Painter::LabelledDisc(centre, radius, disc, text, pixelHeight, c, outline);
        picture = set->second.pictures.emplace(offset, m.Label(mask, d, *line, offset.first, offset.second, t)).first;
    }
    const Impl::LabelPicture& p = picture->second;
    if (!p.whole) return Painter::LabelledDisc(centre, radius, disc, text, pixelHeight, c, outline);
    m.Stamp(mask, left, topRow, d, p.solid.data());
}

Vec2 SoftwarePainter::MeasureText(const std::string& text, float pixelHeight, bool bold) {
    // Heights that Text() refuses to draw measure as zero.
    if (!(pixelHeight >= 1 && pixelHeight <= kMaxTextPixels)) return {0, 0};
    return _impl->lines.Measure(text, pixelHeight, bold);
}

size_t SoftwarePainter::CachedTextLines() const { return _impl->lines.Lines(); }
size_t SoftwarePainter::RenderedTextLines() const { return _impl->lines.Rendered(); }
size_t SoftwarePainter::CachedTextBytes() const { return _impl->lines.Bytes(); }

}  // namespace platform
