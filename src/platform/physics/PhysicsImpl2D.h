#pragma once
// Backend state of 2D bodies and shapes. Private to src/platform/physics: only its .cpp files
// include this header, and it names the backend's classes without including their headers.
#include <memory>
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

class b2Body;
class b2Fixture;

namespace platform {

class PhysicsWorld2D;

struct Rigidbody2D::Impl {
    PhysicsWorld2D* world = nullptr;
    size_t slot = 0;
    b2Body* body = nullptr;
    std::vector<Collider2D*> shapes;
    Vec2 position{};  // last placement written to or read from the object
    float angle = 0;  // degrees
    // Motion kept while the body is not in a world.
    Vec2 velocity{};
    float angularVelocity = 0;  // degrees per second
};

struct Collider2D::Impl {
    PhysicsWorld2D* world = nullptr;
    size_t slot = 0;
    Rigidbody2D* owner = nullptr;
    b2Body* staticBody = nullptr;  // own body of a shape without a body
    std::vector<b2Fixture*> fixtures;
    Vec3 scale{1, 1, 1};
    Vec2 position{};  // last placement of the own static body
    float angle = 0;
};

}  // namespace platform
