// The one narrow interface between the game and the platform layer that
// answers it (the desktop layer in desktop/, a recording one in tests).
//
// Outgoing: the bridge (JNIManager, Adapter) turns every request into one
// PlatformRequest and hands it to the installed layer. Incoming: the layer
// answers through the exported entry points of PlatformEntries.h, on the
// engine's thread, never by reaching into the game.
#pragma once

#include <string>
#include <vector>

struct PlatformRequest {
    // Which outgoing form carried the request.
    enum class Form { Plain, Integer, Integer2, String, String3, Position };
    Form form = Form::Plain;
    int code = 0;
    std::vector<int> ints;
    std::vector<std::string> texts;
};

class PlatformLayer {
public:
    virtual ~PlatformLayer() = default;
    virtual void request(const PlatformRequest& request) = 0;
};

// The layer that receives requests; nullptr (the default) means no platform
// layer: every request is dropped and the game runs signed out and offline.
void setPlatformLayer(PlatformLayer* layer);
PlatformLayer* platformLayer();
