#pragma once
// Backend state of bodies and colliders. Private to src/platform/physics: only its .cpp files
// include this header, and it names the backend's classes without including their headers.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SlabPool.h"

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btRigidBody;

namespace platform {

class PhysicsWorld;

// Backend bodies and collider shapes are made in their world's memory pool, which keeps
// thousands of them close together: the backend walks all of them several times a step, and
// spread among the scene's other objects they cost a cache miss each far more often. A null
// pool means the object came from the ordinary heap.
struct PooledDelete {
    SlabPool* pool = nullptr;
    void operator()(btRigidBody* body) const;
    void operator()(btCollisionShape* shape) const;
};
using PooledBody = std::unique_ptr<btRigidBody, PooledDelete>;
using PooledShape = std::unique_ptr<btCollisionShape, PooledDelete>;

// What a backend object's user index says its user pointer is.
enum class PhysicsOwnerKind : int { None = 0, Body = 1, Collider = 2 };

struct Collider::Impl {
    PhysicsWorld* world = nullptr;  // the world it is registered in, or null
    uint32_t serial = 0;            // fresh on every registration; keys contact pairs
    size_t slot = 0;                // index in the world's collider list
    Rigidbody* owner = nullptr;     // the body it belongs to, if any
    // A solid collider of a body is a part of the body's shape; every other collider (static,
    // or a trigger that follows its body) has an object of its own.
    bool inBody = false;
    PooledShape shape;
    std::unique_ptr<btCollisionObject> object;
    Vec3 scale{1, 1, 1};  // world scale the shape was built for
    Vec3 position{};      // last world placement given to the own object
    Quat rotation{};
    std::uint32_t placement = 0;  // the object's placement version when the two above were taken
    int layer = 0;
};

struct Rigidbody::Impl {
    PhysicsWorld* world = nullptr;
    size_t slot = 0;
    PooledBody body;
    std::unique_ptr<btCollisionShape> emptyShape;  // for a body without solid colliders
    std::unique_ptr<btCompoundShape> compound;     // for several colliders or offsets
    std::vector<Collider*> parts;                  // solid colliders, in child order
    std::vector<Collider*> followers;              // trigger colliders that move with the body
    bool rebuild = false;                          // parts changed: rebuild shape before the next step
    Vec3 position{};                               // last placement written to or read from the object
    Quat rotation{};
    std::uint32_t placement = 0;                   // the object's placement version at that time
    int layer = 0;
    // Velocity kept while the body is not in a world, handed to it when it joins.
    Vec3 velocity{};
    Vec3 angularVelocity{};
};

}  // namespace platform
