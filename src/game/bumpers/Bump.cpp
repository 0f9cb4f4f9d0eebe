#include "game/bumpers/Bump.h"

#include <climits>

#include "game/GameEvents.h"
#include "game/bumpers/Box.h"
#include "game/bumpers/Nail.h"
#include "game/economy/PriceText.h"
#include "game/field/Ball.h"
#include "game/field/Level.h"
#include "game/save/GameStore.h"
#include "game/save/RecordValue.h"
#include "game/save/SaveNames.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/EventBus.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Layers.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextLabel.h"
#include "platform/save/SaveStore.h"
#include "platform/tween/Ease.h"
#include "platform/ui/PointerEventData.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<Bump>("Bump");

constexpr platform::Vec3 kSlotPunch{0.2f, 0, 0.2f};
constexpr float kSlotPunchDuration = 0.2f;
constexpr float kReturnDuration = 0.1f;
constexpr double kMergedDestroyDelay = 3.0;

// Layer numbers belong to the run, so the mask is not kept across calls.
unsigned SearchMask() { return platform::Layers::Mask({"Bumper", "RangeLine"}); }

void SetActive(const platform::Ref<platform::SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void Bump::Fields(platform::FieldVisitor& f) {
    f("_model", _model);
    f("_mergeEffect", _mergeEffect);
    f("_renderer", _renderer);
    f("_numberText", _numberText);
    f("_rangeLine", _rangeLine);
    f("_parentNail", _parentNail);
    f("_punchScale", _punchScale);
    f("_punchDuration", _punchDuration);
    f("_initNumberRatio", _initNumberRatio);
    f("_bumpColor", _bumpColor);
    f("_duration", _duration);
}

void Bump::OnCreate() { TakeCreationState(); }

// The collider and the resting colour are taken once, when the bumper comes into being; Init
// takes them too in case the level binds the bumper before its object was first active.
void Bump::TakeCreationState() {
    if (_created) return;
    _created = true;
    _collider = Object().GetBehaviourInChildren<platform::Collider>();
    if (_renderer) _originColor = _renderer->GetMaterial().MainColor();
}

int Bump::index() const {
    if (_parentNail) return _parentNail->index();
    if (_containerBox) return _containerBox->index();
    return -1;
}

void Bump::Init(Level* level, Box* box, Nail* nail, Amount initNumber) {
    TakeCreationState();
    if (box) {
        _parentNail.Reset();
        _containerBox = box;
    }
    if (nail) _parentNail = nail;
    _level = level;
    if (_collider) _collider->SetTrigger(box != nullptr);
    if (initNumber > 0) _currentNumber = SaturatingMul(initNumber, _initNumberRatio);
    ShowNumber();
    SetRangeLine(false);
    if (_parentNail) {
        _parentNail->Object().SetActive(false);
        Object().SetPosition(_parentNail->Object().Position());
    }
}

void Bump::ShowNumber() {
    if (_numberText) _numberText->SetText(CompactAmountText(_currentNumber));
}

void Bump::OnContactBegin(const platform::Collision& c) {
    // A boxed bumper is a trigger: balls pass through it and gain nothing.
    if (_collider && _collider->IsTrigger()) return;
    Ball* ball = c.object ? c.object->GetBehaviourInParent<Ball>() : nullptr;
    if (!ball) return;

    if (_sequence.IsActive()) _sequence.Complete();
    _sequence = platform::Sequence::Create();

    // Each material flashes on its own tween, from the flash colour back to its present colour;
    // completing the punch sequence leaves the flashes running.
    if (_renderer) {
        auto& materials = _renderer->Materials();
        platform::Ref<platform::Renderer> renderer(_renderer);
        for (size_t i = 0; i < materials.size(); ++i) {
            auto set = [renderer, i](platform::Color col) {
                if (renderer && i < renderer->Materials().size()) renderer->Materials()[i].SetMainColor(col);
            };
            const platform::Color origin = _originColor;
            platform::Tween::FromTo(set, _bumpColor, materials[i].MainColor(), _duration)
                .SetTarget(*_renderer)
                .OnComplete([set, origin] { set(origin); });
        }
    }
    if (_model) _sequence.Join(platform::Tween::PunchScale(*_model, _punchScale, _punchDuration, 10, 1));

    platform::EventBus::Raise(GameEvents::kBumperHit, static_cast<double>(_currentNumber));
    ball->AddNumber(_currentNumber);
}

PreviewShape Bump::previewShape() const {
    return {Object().Position(), Object().WorldScale(), _collider && _collider->IsTrigger(), Object().ActiveSelf()};
}

void Bump::SetRangeLine(bool isShow) { SetActive(_rangeLine, isShow); }

void Bump::CheckRangeLine(const Bump& dragingBumper) {
    SetRangeLine(&dragingBumper != this && _currentNumber == dragingBumper._currentNumber && !_containerBox);
    if (_parentNail) _parentNail->SetRangeLine(false);
}

// The pointer's screen point on the field plane, as the main camera sees it.
platform::Vec3 Bump::PointerWorld(const platform::PointerEventData& e) const {
    platform::Camera* camera = platform::Camera::Main();
    if (!camera) return Object().Position();
    const float cameraZ = camera->Object().Position().z;
    return camera->ScreenToWorldPoint({e.position.x, e.position.y, -cameraZ});
}

void Bump::OnColliderPress(const platform::PointerEventData& e) {
    // Picked up again while still gliding back: the glide stops so it cannot pull the bumper
    // away from the finger or from the slot it is dropped on next, and the way back still
    // leads to the slot it came from.
    if (_returnTween.IsActive()) _returnTween.Kill();
    else _originPos = Object().Position();
    platform::Vec3 p = Object().Position();
    p.z = kHeldZ;
    Object().SetPosition(p);
    _posDiff = PointerWorld(e) - p;
    if (_collider) _collider->SetTrigger(true);
    if (_level) _level->UpdateBumper(this, true);
    if (_parentNail) _parentNail->Object().SetActive(true);
    SetRangeLine(false);
}

void Bump::OnColliderDrag(const platform::PointerEventData& e) {
    Object().SetPosition(PointerWorld(e) - _posDiff);
    Search(kDragSearchRadius);
}

void Bump::OnColliderRelease(const platform::PointerEventData&) {
    TryOverlapSphere();
    if (_collider) _collider->SetTrigger(false);
    if (_level) _level->UpdateBumper(this, false);
}

// Sphere search on the layers "Bumper" and "RangeLine", triggers included, into the three
// reused entries from the first; entries past the hits keep what they held.
int Bump::Search(float radiusFactor) {
    std::array<platform::Collider*, 3> hits{};
    const float radius = radiusFactor * Object().WorldScale().x;
    const int n = platform::Physics::OverlapSphere(Object().Position(), radius, hits.data(),
                                                   static_cast<int>(hits.size()), SearchMask(), true);
    for (int i = 0; i < n && i < static_cast<int>(hits.size()); ++i) _overlapColliders[static_cast<size_t>(i)] = hits[static_cast<size_t>(i)];
    return n;
}

void Bump::TryOverlapSphere() {
    const int n = Search(kDropSearchRadius);
    // The bumper's own collider is always among the hits.
    if (n < 2) {
        ReturnToOrigin();
        return;
    }
    for (auto& entry : _overlapColliders) {
        platform::Collider* c = entry.Get();
        if (!c || c == _collider.Get()) continue;
        // Entries left from earlier searches may name slots that have since been filled (their
        // collider or object switched off) or a bumper merged away: those are no drop targets.
        if (!c->IsActiveAndEnabled()) continue;
        platform::SceneObject& o = c->Object();
        if (Bump* target = o.GetBehaviourInParent<Bump>(); target && target != this &&
                                                           target->_currentNumber == _currentNumber) {
            MergeInto(*target);
            return;
        }
        if (Nail* nail = o.GetBehaviourInParent<Nail>()) {
            DropOnNail(*nail);
            return;
        }
        if (Box* box = o.GetBehaviourInParent<Box>()) {
            DropInBox(*box);
            return;
        }
    }
    ReturnToOrigin();
}

void Bump::Merge() {
    // Doubling stops at the largest number instead of overflowing.
    _currentNumber = SaturatingMul(_currentNumber, 2);
    ShowNumber();
    platform::Tween::PunchScale(Object(), kSlotPunch, kSlotPunchDuration, 10, 1);
    if (_mergeEffect) _mergeEffect->Play();
    SaveData();
}

void Bump::MergeInto(Bump& target) {
    platform::Log::Info("Merge");
    platform::EventBus::Raise(GameEvents::kMerge);
    target.Merge();
    if (_level) _level->UpdateBumper(&target, false);
    LeaveSlot(nullptr);
    // Gone from the field at once; it stays in the level's list as an absent entry.
    Object().SetActive(false);
    platform::Destroy(Object(), kMergedDestroyDelay);
}

void Bump::LeaveSlot(Nail* newNail) {
    if (_parentNail) {
        _parentNail->Object().SetActive(true);
        DeleteData(_parentNail->index());
    }
    _parentNail = newNail;
    if (Box* box = _containerBox.Get()) {
        DeleteData(box->index());
        box->BumperOut();
        if (_level) _level->UpdateBox();
        _containerBox.Reset();
    }
}

void Bump::DropOnNail(Nail& nail) {
    LeaveSlot(&nail);
    Object().SetPosition(nail.Object().Position());
    nail.Object().SetActive(false);
    SaveData();
}

void Bump::DropInBox(Box& box) {
    platform::Log::Info("Return: " + box.Object().Name());
    if (Box* from = _containerBox.Get()) {
        DeleteData(from->index());
        from->BumperOut();
        if (_level) _level->UpdateBox();
    }
    box.SetBumper(this);
    _containerBox = &box;
    if (_parentNail) {
        _parentNail->Object().SetActive(true);
        DeleteData(_parentNail->index());
    }
    _parentNail.Reset();
    Object().SetPosition(box.Object().Position());
    SaveData();
}

void Bump::ReturnToOrigin() {
    platform::Ref<Bump> self(this);
    _returnTween = platform::Tween::Move(Object(), _originPos, kReturnDuration)
        .SetEase(platform::Ease::OutSine)
        .OnComplete([self] {
            if (!self) return;
            if (self->_parentNail) self->_parentNail->Object().SetActive(false);
            // The preview copy was synchronised at the release; bring it to where the bumper rests.
            if (Level* level = self->_level.Get()) level->MirrorBumper(self.Get());
        });
}

void Bump::SaveData() {
    const int i = index();
    if (i == -1) return;
    auto* store = GameStore::Get();
    if (!store) return;
    store->OpenWrite(SaveNames::Bumper(i))
        .Write(SaveNames::kPosition, Object().Position())
        .Write(SaveNames::kCurrentNumber, _currentNumber)
        .Commit();
}

void Bump::LoadData(const platform::SaveReader& reader, Amount startNumber) {
    Object().SetPosition(reader.ReadVec3(SaveNames::kPosition));
    RecordValue::Int(reader, SaveNames::kCurrentNumber, _currentNumber, 1, kMaxAmount, startNumber, true);
    ShowNumber();
}

void Bump::DeleteData(int index) {
    if (index < 0) return;
    if (auto* store = GameStore::Get()) store->Delete(SaveNames::Bumper(index));
}

void Bump::ResetData() { DeleteData(index()); }
