// Every action in one include, for screens that use many kinds.
#pragma once

#include "engine/Action.h"
#include "engine/Animate.h"
#include "engine/CompositeActions.h"
#include "engine/Easing.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/SplineActions.h"
