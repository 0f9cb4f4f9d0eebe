#pragma once
#include <memory>
#include <type_traits>

namespace platform {

// Shared flag that outlives its owner, so handles can tell that the owner is gone.
struct LifeToken {
    bool alive = true;
};

// Base of everything a handle can point at: scene objects and behaviours.
class Tracked {
public:
    Tracked() : _token(std::make_shared<LifeToken>()) {}
    virtual ~Tracked() { _token->alive = false; }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    const std::shared_ptr<LifeToken>& Token() const { return _token; }
    bool Alive() const { return _token->alive; }

protected:
    // Marks the owner as gone before its memory is released (destruction runs in stages).
    void MarkDead() { _token->alive = false; }

private:
    std::shared_ptr<LifeToken> _token;
};

// Non-owning handle: reads as empty once its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : _ptr(p), _token(p ? p->Token() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}

    T* Get() const { return _token && _token->alive ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { _ptr = nullptr; _token.reset(); }

private:
    T* _ptr = nullptr;
    std::shared_ptr<LifeToken> _token;
};

}  // namespace platform
