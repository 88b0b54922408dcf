#include "game/ui/SBPopup.h"

const int& SBPopup::_popupGravity = PopupKeyPriority::lowest();
