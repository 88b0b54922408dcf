// Any bytes as the catalogue's index, as a category catalogue and as a
// downloaded picture's header: reading them never crashes, throws or leaks,
// and what is read keeps its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/promo/MoreCatalogue.h"
#include "game/promo/PictureProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    PictureProbe::Size picture;
    if (PictureProbe::read(body, picture) && (picture.width <= 0 || picture.height <= 0)) std::abort();
    std::string address;
    MoreCatalogue::categoryAddress(body, "com.quintar.lumivale", address);
    for (auto os : {MoreCatalogue::Os::Android, MoreCatalogue::Os::Ios}) {
        MoreCatalogue::Catalogue c;
        if (!MoreCatalogue::parseCatalogue(body, os, size % 2 == 0, c)) continue;
        if (c.entries.size() > MoreCatalogue::kMaxEntries || c.rate < 0 || c.rate > 100) std::abort();
        MoreCatalogue::isDenied(c, "com.quintar.lumivale");
        for (const auto& e : c.entries) {
            MoreCatalogue::keepEntry(e, "com.quintar.lumivale", "kr");
            MoreCatalogue::keepEntry(e, "com.quintar.lumivale", "");
        }
    }
    return 0;
}
