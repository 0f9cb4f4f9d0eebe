/*
 * Builds the cores behind the Tween and Sequence handles and plays timelines. A builder fills a
 * core and adds it to the current run's manager, which keeps it alive because the handle is weak.
 * Chained setters therefore change a core that is registered but not yet stepped. Insert hands a
 * child over to its sequence: the manager then skips and drops it, and the timeline steps it from
 * Drive.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TweenManager.h"

namespace platform {

namespace {

template <class V>
V Lerp(V a, V b, float t) {
    // A t outside 0..1 extrapolates, so an ease curve that overshoots carries the value past b or
    // before a.
    return a + (b - a) * t;
}

// Keeps the requested `target` apart from the computed `end`, since a relative end is known only
// once the start is read: start 2 with target 3 ends at 5.
template <class V>
class ValueTween final : public TweenCore {
public:
    std::function<V()> get;
    std::function<void(V)> set;
    V start{}, end{}, target{};
    bool hasStart = false;

protected:
    void Begin() override {
        // MakeFromTo leaves `get` empty, and calling an empty std::function throws, so a given
        // start must skip this read.
        if (!hasStart) start = get();
        end = relative ? start + target : target;
    }
    void Apply(float e) override { set(Lerp(start, end, e)); }
};

// Interval or callback-only item: no value.
class EmptyTween final : public TweenCore {
protected:
    void Apply(float) override {}
};

class SequenceCore final : public TweenCore {
public:
    struct Item {
        float at;
        std::shared_ptr<TweenCore> tween;  // null for a callback
        std::function<void()> callback;
        float done = 0;  // local time already given to the item
        bool fired = false;
    };
    std::vector<Item> items;
    float lastStart = 0;

    void Complete() override {
        if (!Active()) return;
        // Finish every item in timeline order, so callbacks and end states come out as if played.
        Drive(duration);
        completed = true;
        if (onUpdate) onUpdate();
        if (onComplete) onComplete();
    }

protected:
    // Create sets a linear ease, so e * duration is plain timeline time: halfway through a 2
    // second sequence, items are driven to 1.
    void Apply(float e) override { Drive(e * duration); }
    void Begin() override {
        for (auto& i : items) {
            i.done = 0;
            i.fired = false;
        }
        _time = 0;
        _open = 0;
    }

private:
    // `fired` matters for tweens too: a zero-length one has done >= duration before its start time
    // is reached.
    bool Finished(const Item& i) const { return i.fired && (!i.tween || i.done >= i.tween->duration); }

    void Drive(float time) {
        // Items finished in an unbroken run from the start are not looked at again: a popup
        // waiting out its interval costs one item a frame, not its whole timeline.
        while (_open < items.size() && Finished(items[_open])) ++_open;
        // Items lie in the order they were added, not by start time, because Insert takes any
        // time. A later entry may already be due, so the scan goes on past one that is not.
        for (size_t k = _open; k < items.size(); ++k) {
            Item& i = items[k];
            // The small tolerance lets an item placed at the very end still run when rounding
            // leaves `time` just short of it.
            if (time + 1e-6f < i.at) continue;
            if (!i.tween) {
                if (!i.fired) {
                    i.fired = true;
                    if (i.callback) i.callback();
                }
                continue;
            }
            float local = std::min(time - i.at, i.tween->duration);
            // The first visit counts even at local time 0, so the child begins then; afterwards
            // only forward movement steps it.
            if (!i.fired || local > i.done) {
                i.fired = true;
                // The child gets only the time it has not had yet: starting at 0.3 with 0.1 done,
                // a drive to 0.5 gives local 0.2 and a step of 0.1.
                float step = local - i.done;
                i.done = local;
                // Completing outright puts the child on its end state even if its summed steps
                // round to slightly less than its duration.
                if (local >= i.tween->duration) i.tween->Complete();
                else i.tween->Advance(step);
            }
        }
        _time = time;
    }
    float _time = 0;
    size_t _open = 0;  // first item not yet finished
};

// The manager's reference must exist before the caller's local one goes, or the weak handle would
// be dead on return.
std::shared_ptr<TweenCore> Register(std::shared_ptr<TweenCore> t) {
    Runtime::Current().Tweens().Add(t);
    return t;
}

// Nothing is read or written here; Begin does that at the first step, which leaves time for a
// chained SetRelative to count.
template <class V>
Tween MakeTo(std::function<V()> get, std::function<void(V)> set, V end, float duration) {
    auto t = std::make_shared<ValueTween<V>>();
    t->get = std::move(get);
    t->set = std::move(set);
    t->target = end;
    t->duration = duration;
    return Tween(Register(t));
}

template <class V>
Tween MakeFromTo(std::function<void(V)> set, V start, V end, float duration) {
    auto t = std::make_shared<ValueTween<V>>();
    t->set = std::move(set);
    t->start = start;
    t->hasStart = true;
    t->target = end;
    t->duration = duration;
    t->set(start);  // a given start value shows at once
    return Tween(Register(t));
}

}  // namespace

// These overloads pick the value type for the templates above, which stay private to this source.
Tween Tween::To(std::function<float()> g, std::function<void(float)> s, float e, float d) { return MakeTo(std::move(g), std::move(s), e, d); }
Tween Tween::To(std::function<Vec2()> g, std::function<void(Vec2)> s, Vec2 e, float d) { return MakeTo(std::move(g), std::move(s), e, d); }
Tween Tween::To(std::function<Vec3()> g, std::function<void(Vec3)> s, Vec3 e, float d) { return MakeTo(std::move(g), std::move(s), e, d); }
Tween Tween::To(std::function<Color()> g, std::function<void(Color)> s, Color e, float d) { return MakeTo(std::move(g), std::move(s), e, d); }
Tween Tween::FromTo(std::function<void(float)> s, float a, float b, float d) { return MakeFromTo(std::move(s), a, b, d); }
Tween Tween::FromTo(std::function<void(Vec3)> s, Vec3 a, Vec3 b, float d) { return MakeFromTo(std::move(s), a, b, d); }
Tween Tween::FromTo(std::function<void(Color)> s, Color a, Color b, float d) { return MakeFromTo(std::move(s), a, b, d); }

// The lambdas hold a bare pointer. SetTarget gives the core the object's life token, which is
// checked before they run, so the tween ends instead of touching a destroyed object.
Tween Tween::Move(SceneObject& o, Vec3 end, float duration) {
    SceneObject* p = &o;
    return To([p] { return p->Position(); }, [p](Vec3 v) { p->SetPosition(v); }, end, duration).SetTarget(o);
}

Tween Tween::LocalMove(SceneObject& o, Vec3 end, float duration) {
    SceneObject* p = &o;
    return To([p] { return p->LocalPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); }, end, duration).SetTarget(o);
}

Tween Tween::Scale(SceneObject& o, Vec3 end, float duration) {
    SceneObject* p = &o;
    return To([p] { return p->LocalScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, end, duration).SetTarget(o);
}

// The getter and setter share `rest`: the getter stores the value when the tween begins, and the
// setter offsets from it on each step.
Tween Tween::Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration, int vibrato,
                   float elasticity) {
    // A value tween over 0..1 with linear ease drives the decaying wave around the rest value.
    auto rest = std::make_shared<Vec3>();
    // At least one swing is kept, as zero would make the sine flat.
    int vib = std::max(1, vibrato);
    float el = std::clamp(elasticity, 0.0f, 1.0f);
    auto t = std::make_shared<ValueTween<float>>();
    t->get = [get, rest] {
        *rest = get();
        return 0.0f;
    };
    t->set = [set, rest, punch, vib, el](float u) {
        // The end writes the stored value itself, free of rounding left over from the wave.
        if (u >= 1) {
            set(*rest);
            return;
        }
        // Each unit of `vib` is half a sine period. With vib 2 and el 0.5, u = 0.25 gives 1 * 0.75
        // = 0.75 of the punch, and u = 0.75 gives -1 * 0.5 * 0.25 = -0.125.
        float wave = std::sin(3.14159265f * static_cast<float>(vib) * u);
        if (wave < 0) wave *= el;
        set(*rest + punch * (wave * (1 - u)));
    };
    t->target = 1.0f;
    t->duration = duration;
    t->ease = Ease::Linear;
    return Tween(Register(t));
}

Tween Tween::PunchScale(SceneObject& o, Vec3 punch, float duration, int vibrato, float elasticity) {
    SceneObject* p = &o;
    return Punch([p] { return p->LocalScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, punch, duration, vibrato,
                 elasticity)
        .SetTarget(o);
}

// The wait is a tween without a value and `fn` is its completion callback. Kill cancels the call,
// Complete makes it early, and a later OnComplete replaces it. Zero seconds still waits for the
// first step.
Tween Tween::DelayedCall(float seconds, std::function<void()> fn, bool realtime) {
    auto t = std::make_shared<EmptyTween>();
    t->duration = seconds;
    t->realtime = realtime;
    t->onComplete = std::move(fn);
    return Tween(Register(t));
}

// Like the other setters, this does nothing on a dead handle, so a chain needs no checks.
Tween& Tween::SetEase(Ease e) {
    if (auto c = Core()) c->ease = e;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto c = Core()) {
        c->loops = loops;
        c->loopType = type;
    }
    return *this;
}
// Begin reads the flag, so set it before the first step.
Tween& Tween::SetRelative(bool on) {
    if (auto c = Core()) c->relative = on;
    return *this;
}
Tween& Tween::SetRealtime(bool on) {
    if (auto c = Core()) c->realtime = on;
    return *this;
}
Tween& Tween::SetTarget(const Tracked& target) {
    if (auto c = Core()) c->target = target.Token();
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (auto c = Core()) c->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (auto c = Core()) c->onUpdate = std::move(fn);
    return *this;
}

void Tween::Complete() {
    if (auto c = Core()) c->Complete();
}
// Only marks the core; the manager drops it at the end of its next step.
void Tween::Kill() {
    if (auto c = Core()) c->killed = true;
}
void Tween::Pause() {
    if (auto c = Core()) c->paused = true;
}
void Tween::Play() {
    if (auto c = Core()) c->paused = false;
}
bool Tween::IsActive() const {
    auto c = Core();
    return c && c->Active();
}
bool Tween::IsPlaying() const {
    auto c = Core();
    return c && c->Active() && !c->paused;
}

// The condition holds its own weak pointer, so it outlives this handle without keeping the tween
// alive. An expired core counts as finished.
WaitUntil Tween::WaitForCompletion() const {
    std::weak_ptr<TweenCore> w = _core;
    return WaitUntil{[w] {
        auto c = w.lock();
        return !c || !c->Active();
    }};
}

Sequence Sequence::Create() {
    auto s = std::make_shared<SequenceCore>();
    s->ease = Ease::Linear;
    return Sequence(Register(s));
}

namespace {
// The cast is unchecked and relies on a Sequence getting its core from Create. A default-built
// Sequence yields null, which callers test.
SequenceCore* AsSeq(const Tween& t) { return static_cast<SequenceCore*>(t.Core().get()); }
}  // namespace

// An empty or expired handle on either side leaves the timeline unchanged.
Sequence& Sequence::Insert(float at, Tween t) {
    SequenceCore* s = AsSeq(*this);
    auto child = t.Core();
    if (!s || !child) return *this;
    child->inSequence = true;
    s->items.push_back({at, child, nullptr});
    s->lastStart = at;
    // The child's length is measured now, so set its duration and loops before inserting it. An
    // endless child reports -1 and adds no length beyond its start.
    s->duration = std::max(s->duration, at + std::max(0.0f, child->FullDuration()));
    return *this;
}

// With tweens of 0.3 and 0.2 appended, the second starts at 0.3 and the total is 0.5; joining one
// of 0.4 also starts at 0.3 and stretches the total to 0.7.
Sequence& Sequence::Append(Tween t) {
    SequenceCore* s = AsSeq(*this);
    return s ? Insert(s->duration, t) : *this;
}

Sequence& Sequence::Join(Tween t) {
    SequenceCore* s = AsSeq(*this);
    if (!s) return *this;
    float at = s->lastStart;
    Insert(at, t);
    s->lastStart = at;
    return *this;
}

// No item is stored, only a longer duration. A following Join starts with the interval, not after
// it.
Sequence& Sequence::AppendInterval(float seconds) {
    if (SequenceCore* s = AsSeq(*this)) {
        s->lastStart = s->duration;
        s->duration += seconds;
    }
    return *this;
}

// Takes no time and leaves lastStart alone, so a following Join still lines up with the tween or
// interval before it.
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (SequenceCore* s = AsSeq(*this)) s->items.push_back({s->duration, nullptr, std::move(fn)});
    return *this;
}

}  // namespace platform
