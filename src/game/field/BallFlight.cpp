/*
 * Holds the two velocity rules as stateless functions acting on the body passed in.
 */
#include "game/field/BallFlight.h"

#include "platform/physics/Rigidbody.h"

namespace BallFlight {

void OnContact(platform::Rigidbody& body, float speedAfterFirstContact) {
    // Gravity serves as the contact flag, so later contacts leave the velocity alone.
    if (body.UseGravity()) return;
    body.SetUseGravity(true);
    body.SetVelocity(body.Velocity().Normalized() * speedAfterFirstContact);
}

void CapSpeed(platform::Rigidbody& body, float maxSpeed) {
    platform::Vec3 v = body.Velocity();
    if (v.Length() > maxSpeed) body.SetVelocity(v.Normalized() * maxSpeed);
}

}  // namespace BallFlight
