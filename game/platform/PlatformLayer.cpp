/*
 * Keeps the installed layer in a pointer that it never deletes.
 */
#include "game/platform/PlatformLayer.h"

namespace {
PlatformLayer* installedLayer = nullptr;
}

void setPlatformLayer(PlatformLayer* layer) { installedLayer = layer; }

PlatformLayer* platformLayer() { return installedLayer; }
