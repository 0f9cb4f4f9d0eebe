#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace platform {

// One reference field, seen without its target type.
class RefSlot {
public:
    virtual ~RefSlot() = default;
    virtual Tracked* Get() const = 0;
    // Points the field at `target`; false when the target is not of the field's type.
    virtual bool Set(Tracked* target) = 0;
    // Points the field at the object, or at the first behaviour of the field's type on it;
    // false when the object has none.
    virtual bool SetFromObject(SceneObject* object) = 0;
    virtual const char* TypeName() const = 0;
};

// An array of references, seen without its target type.
class RefListSlot {
public:
    virtual ~RefListSlot() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    virtual Tracked* Get(size_t i) const = 0;
    virtual bool Set(size_t i, Tracked* target) = 0;
    virtual bool SetFromObject(size_t i, SceneObject* object) = 0;
    virtual const char* TypeName() const = 0;
};

template <class T>
class TypedRefSlot final : public RefSlot {
public:
    explicit TypedRefSlot(Ref<T>& r) : _ref(r) {}
    Tracked* Get() const override { return _ref.Get(); }
    bool Set(Tracked* target) override {
        if (!target) return _ref = Ref<T>(), true;
        T* t = dynamic_cast<T*>(target);
        if (!t) return false;
        _ref = Ref<T>(t);
        return true;
    }
    bool SetFromObject(SceneObject* o) override {
        if (!o) return _ref = Ref<T>(), true;
        T* t = nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) t = o;
        else t = o->GetBehaviour<T>();
        _ref = Ref<T>(t);
        return t != nullptr;
    }
    const char* TypeName() const override { return typeid(T).name(); }

private:
    Ref<T>& _ref;
};

template <class T>
class TypedRefListSlot final : public RefListSlot {
public:
    explicit TypedRefListSlot(std::vector<Ref<T>>& v) : _v(v) {}
    size_t Size() const override { return _v.size(); }
    void Resize(size_t n) override { _v.resize(n); }
    Tracked* Get(size_t i) const override { return _v[i].Get(); }
    bool Set(size_t i, Tracked* target) override { return TypedRefSlot<T>(_v[i]).Set(target); }
    bool SetFromObject(size_t i, SceneObject* o) override { return TypedRefSlot<T>(_v[i]).SetFromObject(o); }
    const char* TypeName() const override { return typeid(T).name(); }

private:
    std::vector<Ref<T>>& _v;
};

// Walks a behaviour's editor fields (Behaviour::Fields). The same declaration serves the
// data-file reader, the template copier and anything else that needs the list of fields.
// Write `f("_shotForce", _shotForce);` once per field, in declaration order.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Visit(const char* name, int& v) = 0;
    virtual void Visit(const char* name, std::int64_t& v) = 0;
    virtual void Visit(const char* name, float& v) = 0;
    virtual void Visit(const char* name, bool& v) = 0;
    virtual void Visit(const char* name, std::string& v) = 0;
    virtual void Visit(const char* name, Vec2& v) = 0;
    virtual void Visit(const char* name, Vec3& v) = 0;
    virtual void Visit(const char* name, Color& v) = 0;
    virtual void Visit(const char* name, std::vector<int>& v) = 0;
    virtual void Visit(const char* name, std::vector<std::int64_t>& v) = 0;
    virtual void Visit(const char* name, std::vector<float>& v) = 0;
    virtual void Visit(const char* name, std::vector<std::string>& v) = 0;
    virtual void Visit(const char* name, std::vector<Color>& v) = 0;
    virtual void Visit(const char* name, RefSlot& v) = 0;
    virtual void Visit(const char* name, RefListSlot& v) = 0;

    template <class T>
    void operator()(const char* name, T& v) {
        if constexpr (std::is_enum_v<T>) {
            int i = static_cast<int>(v);
            Visit(name, i);
            v = static_cast<T>(i);
        } else {
            Visit(name, v);
        }
    }
    template <class T>
    void operator()(const char* name, Ref<T>& r) {
        TypedRefSlot<T> slot(r);
        Visit(name, static_cast<RefSlot&>(slot));
    }
    template <class T>
    void operator()(const char* name, std::vector<Ref<T>>& v) {
        TypedRefListSlot<T> slot(v);
        Visit(name, static_cast<RefListSlot&>(slot));
    }
};

}  // namespace platform
