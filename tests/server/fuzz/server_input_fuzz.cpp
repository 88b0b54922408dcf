// What a client sends the server without a verifier in the way: relay
// frames and race messages, base64 replays, names. None may crash, and what
// each accepts must hold what it promises.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/core/Base64.h"
#include "server/core/PlayerName.h"
#include "server/relay/RelayFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto join = decodeRelayJoin(data, size)) {
        if (join->ticket.empty() || join->ticket.size() > 64) std::abort();
        if (encodeRelayJoin(join->version, join->ticket) != std::vector<uint8_t>(data, data + size)) std::abort();
    }
    RaceFrameInfo info = inspectRaceMessage(data, size);
    if (info.type != 0 && (size == 0 || size > kRelayMaxPacket)) std::abort();
    if (auto bytes = base64Decode(text, 1024)) {
        if (bytes->size() > 1024 || base64Encode(*bytes) != text) std::abort();
    }
    if (auto name = normalisedPlayerName(text)) {
        if (name->empty() || normalisedPlayerName(*name) != name) std::abort();
    }
    return 0;
}
