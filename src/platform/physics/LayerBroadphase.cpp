/*
 * Finds candidate pairs for Bullet using several bounding-volume trees instead of one. A proxy is
 * put into a tree by its filter group and mask when created and stays there until destroyed.
 * Moving a box marks its tree only when the box leaves its fattened leaf. The pair calculation
 * then tests only tree combinations where something moved, adds what it finds to one shared cache
 * and drops pairs that have separated. Ray and box queries visit every tree that is not empty.
 */
#include "platform/physics/LayerBroadphase.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <memory>
#include <vector>

namespace platform {

namespace {

// Leaves are fattened by this much, so a slowly moving object does not reshape its tree every step.
constexpr btScalar kLeafMargin = 0.05f;

// Keeps its leaf and the index of its tree, so updates and removal need no search.
struct LayerProxy : btBroadphaseProxy {
    LayerProxy(const btVector3& mn, const btVector3& mx, void* user, int group, int mask)
        : btBroadphaseProxy(mn, mx, user, group, mask) {}
    btDbvtNode* leaf = nullptr;
    size_t tree = 0;
};

// Tree 0 holds everything that may touch its own kind; every other tree holds the objects of one
// group that does not (their filter group and mask share no bit).
struct Tree {
    btDbvt dbvt;
    int group = 0;
    int mask = 0;
    bool crowd = false;
    // Set when a leaf is inserted or refitted, cleared at the end of each pair calculation. A
    // removal needs no mark because it creates no new pairs.
    bool moved = false;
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
        // Returning true makes the cache delete the pair. Testing the fattened leaves, as the
        // search does, keeps a pair from being dropped and found again while the exact boxes
        // barely touch and part.
        return !Intersect(a->leaf->volume, b->leaf->volume);
    }
};

class LayerBroadphase : public btBroadphaseInterface {
public:
    LayerBroadphase() { _trees.push_back(std::make_unique<Tree>()); }

    btBroadphaseProxy* createProxy(const btVector3& mn, const btVector3& mx, int, void* user, int group, int mask,
                                   btDispatcher*) override {
        auto* p = new LayerProxy(mn, mx, user, group, mask);
        p->m_uniqueId = ++_lastId;  // the pair cache keys pairs by these
        p->tree = TreeFor(group, mask);
        btDbvtVolume v = btDbvtVolume::FromMM(mn, mx);
        v.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
        p->leaf = _trees[p->tree]->dbvt.insert(v, p);
        _trees[p->tree]->moved = true;
        return p;
    }

    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        auto* p = static_cast<LayerProxy*>(proxy);
        // Pairs go first, while the proxy is still alive, since the cache holds pointers to it.
        _cache.removeOverlappingPairsContainingProxy(p, dispatcher);
        _trees[p->tree]->dbvt.remove(p->leaf);
        delete p;
    }

    void setAabb(btBroadphaseProxy* proxy, const btVector3& mn, const btVector3& mx, btDispatcher*) override {
        auto* p = static_cast<LayerProxy*>(proxy);
        p->m_aabbMin = mn;
        p->m_aabbMax = mx;
        btDbvtVolume v = btDbvtVolume::FromMM(mn, mx);
        Tree& t = *_trees[p->tree];
        // With the margin of 0.05, a box 0..1 has the leaf -0.05..1.05. Shifted by 0.03 it still
        // fits and nothing changes; shifted by 0.06 it does not, so the leaf becomes 0.01..1.11
        // and the tree is marked.
        if (t.dbvt.update(p->leaf, v, kLeafMargin)) t.moved = true;
    }

    void getAabb(btBroadphaseProxy* proxy, btVector3& mn, btVector3& mx) const override {
        mn = proxy->m_aabbMin;
        mx = proxy->m_aabbMax;
    }

    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback, const btVector3&,
                 const btVector3&) override {
        LeafVisitor visit;
        visit.callback = &callback;
        for (auto& t : _trees)
            if (t->dbvt.m_root) btDbvt::rayTest(t->dbvt.m_root, from, to, visit);
    }

    void aabbTest(const btVector3& mn, const btVector3& mx, btBroadphaseAabbCallback& callback) override {
        LeafVisitor visit;
        visit.callback = &callback;
        btDbvtVolume v = btDbvtVolume::FromMM(mn, mx);
        for (auto& t : _trees)
            if (t->dbvt.m_root) t->dbvt.collideTV(t->dbvt.m_root, v, visit);
    }

    void calculateOverlappingPairs(btDispatcher* dispatcher) override {
        PairAdder add;
        add.cache = &_cache;
        bool anyMoved = false;
        for (size_t i = 0; i < _trees.size(); ++i) {
            Tree& a = *_trees[i];
            anyMoved = anyMoved || a.moved;
            if (!a.dbvt.m_root) continue;
            a.dbvt.optimizeIncremental(1);
            if (!a.crowd && a.moved) a.dbvt.collideTTpersistentStack(a.dbvt.m_root, a.dbvt.m_root, add);
            // Starting at i + 1 visits each combination of two trees once.
            for (size_t j = i + 1; j < _trees.size(); ++j) {
                Tree& b = *_trees[j];
                if (!b.dbvt.m_root || !(a.moved || b.moved)) continue;
                // Two crowds meet only when their layers do; tree 0 meets every crowd.
                if (a.crowd && b.crowd && !((a.group & b.mask) && (b.group & a.mask))) continue;
                a.dbvt.collideTTpersistentStack(a.dbvt.m_root, b.dbvt.m_root, add);
            }
        }
        if (anyMoved) {
            StaleRemover stale;
            _cache.processAllOverlappingPairs(&stale, dispatcher);
        }
        // Cleared only after the loops, because a tree's flag is read in the rows of earlier trees
        // as well as in its own.
        for (auto& t : _trees) t->moved = false;
    }

    btOverlappingPairCache* getOverlappingPairCache() override { return &_cache; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &_cache; }

    void getBroadphaseAabb(btVector3& mn, btVector3& mx) const override {
        bool any = false;
        btDbvtVolume all;
        for (const auto& t : _trees) {
            if (!t->dbvt.m_root) continue;
            if (!any) all = t->dbvt.m_root->volume;
            else Merge(all, t->dbvt.m_root->volume, all);
            any = true;
        }
        // With every tree empty, the result is a zero-size box at the origin.
        if (!any) all = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
        mn = all.Mins();
        mx = all.Maxs();
    }

    void printStats() override {}

private:
    size_t TreeFor(int group, int mask) {
        // Group 2 with mask 6 shares a bit and goes to tree 0; group 4 with mask 3 shares none and
        // goes to a crowd tree. Changing a proxy's bits later does not move it, so it must be
        // created anew.
        if (group & mask) return 0;
        for (size_t i = 1; i < _trees.size(); ++i)
            if (_trees[i]->group == group && _trees[i]->mask == mask) return i;
        // Trees are never erased, so the indexes stored in proxies stay valid.
        _trees.push_back(std::make_unique<Tree>());
        Tree& t = *_trees.back();
        t.group = group;
        t.mask = mask;
        t.crowd = true;
        return _trees.size() - 1;
    }

    std::vector<std::unique_ptr<Tree>> _trees;
    int _lastId = 0;
    btHashedOverlappingPairCache _cache;
};

}  // namespace

std::unique_ptr<btBroadphaseInterface> CreateLayerBroadphase() { return std::make_unique<LayerBroadphase>(); }

}  // namespace platform
