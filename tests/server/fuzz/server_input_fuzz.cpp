// What a client sends the server: relay frames and race messages, base64,
// names, and replays as the server's verifier takes them (the rules' own
// replay fuzz target goes deeper into the format). None may crash, and what
// each accepts must hold what it promises.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/core/Base64.h"
#include "server/core/PlayerName.h"
#include "server/core/ReplayVerifier.h"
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
    static ReplayVerifier verifier(LUMIVALE_TEST_SOURCE_DIR "/assets/leveldata");
    const Verification v = verifier.verify(text);
    if (v.verified ? (v.run.level < 1 || v.run.level > 1000 || v.run.value < 0) : v.reason.empty()) std::abort();
    return 0;
}
