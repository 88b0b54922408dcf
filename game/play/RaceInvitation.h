// RaceInvitation: the question a player gets when another one invites them
// to a race (incoming 76): the choice popup of type 6 ("INVITED_FRIEND"),
// whose yes makes the coming game a network race and accepts (77).
//
//   RaceInvitation::showIfInvited(this);   // the play scene's update, z 200
//
// checkRunningScene() asks the same on whatever other screen is up.
// Temporary: until the main menu makes that check itself.
#pragma once

#include "engine/Node.h"

namespace RaceInvitation {

// The tag of the question among its parent's children.
constexpr int kTag = 76;

// Adds the question to `parent` at z 200 when an invitation came in since
// the last check, and clears the flag; true when it did. One on screen at a
// time.
bool showIfInvited(lv::Node* parent);
void checkRunningScene();

}  // namespace RaceInvitation
