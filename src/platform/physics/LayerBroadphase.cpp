#include "platform/physics/LayerBroadphase.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "platform/physics/SlabPool.h"

namespace platform {

namespace {

// Boxes are fattened by this much, so a slowly moving object does not refile itself every step.
constexpr btScalar kLeafMargin = 0.05f;
// The grid has at most this many cells along an axis; an object that would cover more cells
// than kMaxCellsPerObject is kept in a short list of large ones, met by every query.
constexpr int kMaxCellsPerAxis = 64;
constexpr long kMaxCellsPerObject = 64;

struct LayerProxy : btBroadphaseProxy {
    LayerProxy(const btVector3& mn, const btVector3& mx, void* user, int group, int mask)
        : btBroadphaseProxy(mn, mx, user, group, mask) {}
    btDbvtNode* leaf = nullptr;  // in the shared tree
    btDbvtVolume fat;            // a crowd member's fattened box
    size_t crowd = 0;            // 0: the shared tree; else its crowd's number + 1
    size_t index = 0;            // place in its crowd's or the tree's list
    unsigned seen = 0;           // the last grid query that met it
    bool moved = false;
    const btDbvtVolume& Fat() const { return crowd ? fat : leaf->volume; }
};

// The objects of one filter group that does not collide with itself (their group and mask share
// no bit): the field's balls, thousands of them at times, overlapping freely. They are kept in a
// plain list, never paired with each other, and each is looked up in a grid of the shared tree.
struct Crowd {
    int group = 0;
    int mask = 0;
    std::vector<LayerProxy*> members;
    // Set when a leaf is inserted or refitted, cleared at the end of each pair calculation. A
    // removal needs no mark because it creates no new pairs.
    bool moved = false;
};

// A uniform grid over the shared tree's objects, rebuilt when one of them moves, comes or goes:
// in a field those are the walls and bumpers, which rarely move.
class Grid {
public:
    void Build(const std::vector<LayerProxy*>& objects) {
        _large.clear();
        _starts.clear();
        _items.clear();
        if (objects.empty()) return;
        btVector3 lo = objects.front()->Fat().Mins(), hi = objects.front()->Fat().Maxs();
        btScalar extent = 0;
        for (const LayerProxy* p : objects) {
            lo.setMin(p->Fat().Mins());
            hi.setMax(p->Fat().Maxs());
            btVector3 size = p->Fat().Maxs() - p->Fat().Mins();
            extent += std::max(size.x(), std::max(size.y(), size.z()));
        }
        // Cells about the size of an average object, at most kMaxCellsPerAxis along the widest side.
        btVector3 span = hi - lo;
        btScalar widest = std::max(span.x(), std::max(span.y(), span.z()));
        _cell = std::max(extent / static_cast<btScalar>(objects.size()), widest / kMaxCellsPerAxis);
        if (!(_cell > 0)) _cell = 1;
        _origin = lo;
        for (int a = 0; a < 3; ++a) _cells[a] = std::clamp(static_cast<int>(std::ceil(span[a] / _cell)), 1, kMaxCellsPerAxis);
        _starts.assign(static_cast<size_t>(_cells[0] * _cells[1] * _cells[2]) + 1, 0);
        // Counted, then filed: one array of members, cell after cell, in the list's order.
        auto each = [&](const LayerProxy* p, auto&& visit) {
            int from[3], to[3];
            Range(p->Fat(), from, to);
            for (int z = from[2]; z <= to[2]; ++z)
                for (int y = from[1]; y <= to[1]; ++y)
                    for (int x = from[0]; x <= to[0]; ++x) visit(Cell(x, y, z));
        };
        std::vector<bool> large(objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            int from[3], to[3];
            Range(objects[i]->Fat(), from, to);
            long cells = 1;
            for (int a = 0; a < 3; ++a) cells *= to[a] - from[a] + 1;
            large[i] = cells > kMaxCellsPerObject;
            if (large[i]) _large.push_back(objects[i]);
            else each(objects[i], [&](size_t c) { ++_starts[c + 1]; });
        }
        for (size_t c = 1; c < _starts.size(); ++c) _starts[c] += _starts[c - 1];
        _items.resize(_starts.back());
        std::vector<size_t> fill(_starts.begin(), _starts.end() - 1);
        for (size_t i = 0; i < objects.size(); ++i)
            if (!large[i]) each(objects[i], [&](size_t c) { _items[fill[c]++] = objects[i]; });
    }

    // Calls `meet` once for each object whose box meets `box`.
    template <class F>
    void Query(const btDbvtVolume& box, F meet) {
        const unsigned stamp = ++_stamp;
        auto test = [&](LayerProxy* p) {
            if (p->seen == stamp) return;
            p->seen = stamp;
            if (Intersect(p->Fat(), box)) meet(p);
        };
        for (LayerProxy* p : _large) test(p);
        if (_items.empty()) return;
        int from[3], to[3];
        for (int a = 0; a < 3; ++a)
            if (box.Maxs()[a] < _origin[a] || box.Mins()[a] > _origin[a] + _cell * static_cast<btScalar>(_cells[a])) return;
        Range(box, from, to);
        for (int z = from[2]; z <= to[2]; ++z)
            for (int y = from[1]; y <= to[1]; ++y)
                for (int x = from[0]; x <= to[0]; ++x) {
                    size_t c = Cell(x, y, z);
                    for (size_t k = _starts[c]; k < _starts[c + 1]; ++k) test(_items[k]);
                }
    }

private:
    void Range(const btDbvtVolume& v, int from[3], int to[3]) const {
        for (int a = 0; a < 3; ++a) {
            from[a] = std::clamp(static_cast<int>(std::floor((v.Mins()[a] - _origin[a]) / _cell)), 0, _cells[a] - 1);
            to[a] = std::clamp(static_cast<int>(std::floor((v.Maxs()[a] - _origin[a]) / _cell)), 0, _cells[a] - 1);
        }
    }
    size_t Cell(int x, int y, int z) const {
        return static_cast<size_t>((z * _cells[1] + y) * _cells[0] + x);
    }

    btVector3 _origin{0, 0, 0};
    btScalar _cell = 1;
    int _cells[3] = {1, 1, 1};
    std::vector<size_t> _starts;
    std::vector<LayerProxy*> _items;
    std::vector<LayerProxy*> _large;
    unsigned _stamp = 0;
};

struct PairAdder : btDbvt::ICollide {
    btOverlappingPairCache* cache = nullptr;
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        auto* pa = static_cast<btBroadphaseProxy*>(a->data);
        auto* pb = static_cast<btBroadphaseProxy*>(b->data);
        // The cache checks the filter bits and returns the existing entry for a known pair, so
        // offering a pair again adds no duplicate.
        if (pa != pb) cache->addOverlappingPair(pa, pb);
    }
};

struct LeafVisitor : btDbvt::ICollide {
    btBroadphaseAabbCallback* callback = nullptr;
    void Process(const btDbvtNode* leaf) override { callback->process(static_cast<btBroadphaseProxy*>(leaf->data)); }
};

// Drops the pairs whose fattened boxes no longer meet.
struct StaleRemover : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
        auto* a = static_cast<LayerProxy*>(pair.m_pProxy0);
        auto* b = static_cast<LayerProxy*>(pair.m_pProxy1);
        return !Intersect(a->Fat(), b->Fat());
    }
};

class LayerBroadphase : public btBroadphaseInterface {
public:
    btBroadphaseProxy* createProxy(const btVector3& mn, const btVector3& mx, int, void* user, int group, int mask,
                                   btDispatcher*) override {
        auto* p = new (_proxyMemory.Allocate(sizeof(LayerProxy), alignof(LayerProxy))) LayerProxy(mn, mx, user, group, mask);
        p->m_uniqueId = ++_lastId;  // the pair cache keys pairs by these
        btDbvtVolume v = btDbvtVolume::FromMM(mn, mx);
        v.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
        p->crowd = CrowdFor(group, mask);
        if (p->crowd) {
            Crowd& c = _crowds[p->crowd - 1];
            p->fat = v;
            p->moved = c.moved = true;
            p->index = c.members.size();
            c.members.push_back(p);
        } else {
            p->leaf = _tree.insert(v, p);
            p->index = _shared.size();
            _shared.push_back(p);
            _treeMoved = true;
        }
        return p;
    }

    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        auto* p = static_cast<LayerProxy*>(proxy);
        _cache.removeOverlappingPairsContainingProxy(p, dispatcher);
        if (p->crowd) {
            Unlist(_crowds[p->crowd - 1].members, p);
        } else {
            _tree.remove(p->leaf);
            Unlist(_shared, p);
            _treeMoved = true;
        }
        p->~LayerProxy();
        _proxyMemory.Deallocate(p, sizeof(LayerProxy), alignof(LayerProxy));
    }

    void setAabb(btBroadphaseProxy* proxy, const btVector3& mn, const btVector3& mx, btDispatcher*) override {
        auto* p = static_cast<LayerProxy*>(proxy);
        p->m_aabbMin = mn;
        p->m_aabbMax = mx;
        btDbvtVolume v = btDbvtVolume::FromMM(mn, mx);
        if (p->crowd) {
            if (p->fat.Contain(v)) return;
            v.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
            p->fat = v;
            p->moved = _crowds[p->crowd - 1].moved = true;
        } else if (_tree.update(p->leaf, v, kLeafMargin)) {
            _treeMoved = true;
        }
    }

    void getAabb(btBroadphaseProxy* proxy, btVector3& mn, btVector3& mx) const override {
        mn = proxy->m_aabbMin;
        mx = proxy->m_aabbMax;
    }

    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback, const btVector3& aabbMin,
                 const btVector3& aabbMax) override {
        LeafVisitor visit;
        visit.callback = &callback;
        if (_tree.m_root) btDbvt::rayTest(_tree.m_root, from, to, visit);
        for (const Crowd& c : _crowds)
            for (LayerProxy* p : c.members) {
                // A swept box reaches the object when the ray meets its box grown by the sweep's.
                btVector3 bounds[2] = {p->m_aabbMin - aabbMax, p->m_aabbMax - aabbMin};
                btScalar t = 0;
                if (btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, t, 0, callback.m_lambda_max))
                    callback.process(p);
            }
    }

    void aabbTest(const btVector3& mn, const btVector3& mx, btBroadphaseAabbCallback& callback) override {
        LeafVisitor visit;
        visit.callback = &callback;
        btDbvtVolume v = btDbvtVolume::FromMM(mn, mx);
        if (_tree.m_root) _tree.collideTV(_tree.m_root, v, visit);
        for (const Crowd& c : _crowds)
            for (LayerProxy* p : c.members)
                if (TestAabbAgainstAabb2(p->m_aabbMin, p->m_aabbMax, mn, mx)) callback.process(p);
    }

    void calculateOverlappingPairs(btDispatcher* dispatcher) override {
        PairAdder add;
        add.cache = &_cache;
        bool anyMoved = _treeMoved;
        if (_tree.m_root) {
            _tree.optimizeIncremental(1);
            if (_treeMoved) _tree.collideTTpersistentStack(_tree.m_root, _tree.m_root, add);
        }
        if (_treeMoved) _grid.Build(_shared);
        for (size_t i = 0; i < _crowds.size(); ++i) {
            Crowd& c = _crowds[i];
            anyMoved = anyMoved || c.moved;
            // A member looks for the shared tree's objects it meets when it or they have moved.
            if (c.moved || _treeMoved)
                for (LayerProxy* p : c.members)
                    if (p->moved || _treeMoved) _grid.Query(p->fat, [&](LayerProxy* q) { _cache.addOverlappingPair(p, q); });
            // Two crowds meet only when their layers do.
            for (size_t j = i + 1; j < _crowds.size(); ++j) {
                Crowd& d = _crowds[j];
                if ((c.moved || d.moved) && (c.group & d.mask) && (d.group & c.mask)) Sweep(i, j);
            }
        }
        if (anyMoved) {
            StaleRemover stale;
            _cache.processAllOverlappingPairs(&stale, dispatcher);
        }
        _treeMoved = false;
        for (Crowd& c : _crowds) {
            if (c.moved)
                for (LayerProxy* p : c.members) p->moved = false;
            c.moved = false;
        }
    }

    btOverlappingPairCache* getOverlappingPairCache() override { return &_cache; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &_cache; }

    void getBroadphaseAabb(btVector3& mn, btVector3& mx) const override {
        bool any = false;
        btDbvtVolume all;
        auto merge = [&](const btDbvtVolume& v) {
            if (!any) all = v;
            else Merge(all, v, all);
            any = true;
        };
        if (_tree.m_root) merge(_tree.m_root->volume);
        for (const Crowd& c : _crowds)
            for (const LayerProxy* p : c.members) merge(p->fat);
        if (!any) all = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
        mn = all.Mins();
        mx = all.Maxs();
    }

    void printStats() override {}

private:
    size_t CrowdFor(int group, int mask) {
        if (group & mask) return 0;
        for (size_t i = 0; i < _crowds.size(); ++i)
            if (_crowds[i].group == group && _crowds[i].mask == mask) return i + 1;
        _crowds.push_back({group, mask, {}, false});
        return _crowds.size();
    }

    // Out of its list; the last member takes its place.
    static void Unlist(std::vector<LayerProxy*>& list, LayerProxy* p) {
        list[p->index] = list.back();
        list[p->index]->index = p->index;
        list.pop_back();
    }

    // The pairs of two crowds whose layers meet: both sorted along x, then swept.
    void Sweep(size_t i, size_t j) {
        std::vector<LayerProxy*> all(_crowds[i].members);
        all.insert(all.end(), _crowds[j].members.begin(), _crowds[j].members.end());
        std::sort(all.begin(), all.end(), [](const LayerProxy* a, const LayerProxy* b) {
            return a->fat.Mins().x() < b->fat.Mins().x() || (a->fat.Mins().x() == b->fat.Mins().x() && a->m_uniqueId < b->m_uniqueId);
        });
        std::vector<LayerProxy*> open[2];
        for (LayerProxy* p : all) {
            const int side = p->crowd - 1 == i ? 0 : 1;
            for (auto& list : open)
                std::erase_if(list, [&](const LayerProxy* q) { return q->fat.Maxs().x() < p->fat.Mins().x(); });
            for (LayerProxy* q : open[1 - side])
                if (Intersect(p->fat, q->fat)) _cache.addOverlappingPair(p, q);
            open[side].push_back(p);
        }
    }
    // The proxies lie close together: every step's box updates and the crowds' walks visit
    // thousands of them.
    SlabPool _proxyMemory;
    btDbvt _tree;
    std::vector<LayerProxy*> _shared;
    bool _treeMoved = false;
    Grid _grid;
    std::vector<Crowd> _crowds;
    int _lastId = 0;
    btHashedOverlappingPairCache _cache;
};

}  // namespace

std::unique_ptr<btBroadphaseInterface> CreateLayerBroadphase() { return std::make_unique<LayerBroadphase>(); }

}  // namespace platform
