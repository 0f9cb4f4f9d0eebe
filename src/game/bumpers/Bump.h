#pragma once
#include <array>

#include "game/economy/Amount.h"
#include "game/field/PreviewShape.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/tween/Sequence.h"

namespace platform {
class Collider;
class ParticleEffect;
class Renderer;
class SaveReader;
class SceneObject;
class TextLabel;
}  // namespace platform
class Box;
class Level;
class Nail;

// A numbered bumper of the field. A ball that strikes it gains its number; the bumper flashes
// and punches. The player drags it between nails and tray boxes and merges it with another of
// the same number. Its save record is named after the slot it sits on.
class Bump : public platform::Behaviour {
public:

    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnContactBegin(const platform::Collision& c) override;
    void OnColliderPress(const platform::PointerEventData& e) override;
    void OnColliderDrag(const platform::PointerEventData& e) override;
    void OnColliderRelease(const platform::PointerEventData& e) override;

    // Attaches the bumper to its level and to a box or a nail (either may be null) and sets its
    // number: initNumber > 0 becomes initNumber x _initNumberRatio, otherwise the number stays.
    void Init(Level* level, Box* box, Nail* nail, Amount initNumber);
    // What the trajectory preview copies of this bumper: position, overall scale, trigger flag
    // and own active flag.
    PreviewShape previewShape() const;
    // The merge guide during a drag of `dragingBumper`: shown on other bumpers of equal number
    // outside the tray; the guide of the nail this bumper sits on is hidden.
    void CheckRangeLine(const Bump& dragingBumper);
    void SetRangeLine(bool isShow);

    // The record "Bumper_{index}" of the slot the bumper sits on; nothing without a slot.
    void SaveData();
    // Position and number from a slot record; a number below 1 or beyond 32 bits is refused with
    // a warning and `startNumber` (the level's starting bumper number) is used.
    void LoadData(const platform::SaveReader& reader, Amount startNumber);
    void ResetData();

    Amount currentNumber() const { return _currentNumber; }
    Box* containerBox() const { return _containerBox.Get(); }
    Nail* parentNail() const { return _parentNail.Get(); }
    platform::Collider* collider() const { return _collider.Get(); }
    // Record number: the nail's index, else the box's, else -1.
    int index() const;

    // Radii of the drag and release searches, as multiples of the bumper's world scale along x.
    static constexpr float kDragSearchRadius = 0.7f;
    static constexpr float kDropSearchRadius = 0.5f;
    // Depth at which a held bumper floats in front of the field.
    static constexpr float kHeldZ = -0.2f;

private:
    void TakeCreationState();
    platform::Vec3 PointerWorld(const platform::PointerEventData& e) const;
    int Search(float radiusFactor);
    void TryOverlapSphere();
    void Merge();
    void MergeInto(Bump& target);
    void LeaveSlot(Nail* newNail);
    void DropOnNail(Nail& nail);
    void DropInBox(Box& box);
    void ReturnToOrigin();
    void ShowNumber();
    void DeleteData(int index);

    platform::Ref<platform::SceneObject> _model;
    platform::Ref<platform::ParticleEffect> _mergeEffect;
    platform::Ref<platform::Renderer> _renderer;
    platform::Ref<platform::TextLabel> _numberText;
    platform::Ref<platform::SceneObject> _rangeLine;
    platform::Ref<Nail> _parentNail;
    platform::Vec3 _punchScale{0, 0, 0};
    float _punchDuration = 0.3f;
    int _initNumberRatio = 1;
    platform::Ref<platform::Collider> _collider;
    platform::Sequence _sequence;
    platform::Vec3 _posDiff{0, 0, 0};
    platform::Ref<Box> _containerBox;
    platform::Ref<Level> _level;
    platform::Vec3 _originPos{};
    // Results of the drag and release searches, reused and never cleared: entries past a
    // search's hits keep what earlier searches wrote. Handles, so a destroyed collider reads empty.
    std::array<platform::Ref<platform::Collider>, 3> _overlapColliders;
    Amount _currentNumber = 1;
    platform::Color _bumpColor{0.658f, 0.457f, 0.858f, 1.0f};
    float _duration = 0.15f;
    platform::Color _originColor{};
    bool _created = false;
    // The glide back after a drop that found nothing; a new press completes it first.
    platform::Tween _returnTween;
};
