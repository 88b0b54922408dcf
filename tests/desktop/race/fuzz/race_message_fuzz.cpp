// Any bytes from the other player: the decoder must refuse or bound them, and
// what it keeps must survive its own encoding unchanged.
#include <cstdint>
#include <cstdlib>

#include "desktop/race/RaceMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto m = decodeRaceMessage(data, size)) {
        if (m->player.name.size() > kRaceNameRoom || !isValidUtf8Text(m->player.name)) std::abort();
        if (m->player.wins < 0 || m->player.wins > kRaceMaxRecord) std::abort();
        if (m->direction < 0 || m->direction > 4) std::abort();
        std::vector<uint8_t> again = encodeRaceMessage(*m);
        auto back = decodeRaceMessage(again.data(), again.size());
        if (!back || back->type != m->type || back->player.name != m->player.name || back->match != m->match ||
            back->level != m->level || back->x != m->x || back->direction != m->direction)
            std::abort();
    }
    if (auto a = decodeRaceQueryAnswer(data, size)) {
        if (a->name.size() > kRaceNameRoom || a->port == 0) std::abort();
    }
    isRaceQuery(data, size);
    return 0;
}
