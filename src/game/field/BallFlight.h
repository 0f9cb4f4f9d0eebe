#pragma once

namespace platform {
class Rigidbody;
}

// The flight rules a ball shares with the trajectory preview's probe, so the predicted path
// bends the way a real ball's does.
namespace BallFlight {

// A ball flies straight with gravity off until its first contact; from then on it falls with
// gravity, leaving the contact at `speedAfterFirstContact` in the direction it was going.
void OnContact(platform::Rigidbody& body, float speedAfterFirstContact);
// Caps the length of the velocity at `maxSpeed`.
void CapSpeed(platform::Rigidbody& body, float maxSpeed);

}  // namespace BallFlight
