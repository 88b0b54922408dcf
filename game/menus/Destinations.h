// Whether the pages that buttons lead out of the game to can be reached on
// this device, so that no button leads nowhere: a screen leaves out the
// button of a page that cannot be reached and closes up its layout.
//
//   if (Destinations::canRate()) ... the rating button, the review prompt ...
//
// The platform layer answers for its pages (PlatformLayer::hasDestination);
// the maker's other games are also reachable through the downloaded
// catalogue once it is ready.
#pragma once

namespace Destinations {

// The game's store page (request 62): rating.
bool canRate();
// The maker's page of games (request 82).
bool hasMakerPage();
// The social page (116) and the video channel (117).
bool hasSocialPage();
bool hasVideoPage();
// The maker's other games: the catalogue when it is ready, else the maker's
// page.
bool hasMoreGames();

}  // namespace Destinations
