// The one narrow interface between the game and the platform layer that
// answers it (the desktop layer in desktop/, a recording one in tests).
//
// Outgoing: the bridge (JNIManager, Adapter) turns every request into one
// PlatformRequest and hands it to the installed layer. Incoming: the layer
// answers through the exported entry points of PlatformEntries.h, on the
// engine's thread, never by reaching into the game. The consent screens ask
// it for the device country and to open their details page.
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

    // The consent methods of the phone layer. The device's region as a
    // two-letter code, or "null" when it has none.
    virtual std::string gdpr_getCountry() { return "null"; }
    // Opens a web address in the player's browser.
    virtual void gdpr_openUrl(const std::string& url) {}

    // Whether the page a request opens (62 the store page, 82 the maker's
    // games, 116 the social page, 117 the video page) can be reached here,
    // so that the game shows no button that would lead nowhere. A phone's
    // layer can reach them all.
    virtual bool hasDestination(int requestCode) { return true; }
    // Whether this player opened the race the other one joined (a race
    // hosted on the local network), so that the game greets a joiner rather
    // than an invitation. A phone's races are invitations.
    virtual bool isRaceHost() { return false; }
};

// The layer that receives requests; nullptr (the default) means no platform
// layer: every request is dropped and the game runs signed out and offline.
void setPlatformLayer(PlatformLayer* layer);
PlatformLayer* platformLayer();
