// The note a player sees once they have accepted a race the other player
// has not accepted yet: "Waiting for the other player…", along the top of
// whatever screen is running (where menus and games keep only sky and
// leaves), until the race starts (the note goes with the screen
// the race replaces). Should the other player leave or decline instead, it
// says "The other player has left." and fades. It claims no touch and no
// key.
//
//   RaceWaitNote::show();   // as this player accepts
#pragma once

#include "engine/Node.h"

namespace RaceWaitNote {

constexpr int kTag = 0x4A17;
constexpr float kY = 768;
// Over the screen and its popups, under a toast.
constexpr int kZ = 9999;
// How long the note that the other player left stays.
constexpr float kLeftSeconds = 2.5f;

// Shows the note on the running scene, in place of one showing; null
// without a running scene.
lv::Node* show();
// The note showing on the running scene, null when none.
lv::Node* showing();

}  // namespace RaceWaitNote
