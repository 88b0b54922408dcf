// Feeds arbitrary bytes to the text-file parser and checks what it promises:
// keys and texts within their room and trimmed, no text holding a "[", and
// no NUL or 0xFD byte in either.
#include <cstdint>
#include <cstdlib>

#include "game/ui/StringUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto entries = StringUtil::parse(data, size);
    for (const auto& [key, text] : entries) {
        if (key.size() > StringUtil::kKeyRoom || text.size() > StringUtil::kTextRoom) std::abort();
        if (text.find('[') != std::string::npos) std::abort();
        for (const std::string* s : {&key, &text}) {
            if (s->empty()) continue;
            unsigned char first = static_cast<unsigned char>(s->front());
            unsigned char last = static_cast<unsigned char>(s->back());
            if ((first >= 0x09 && first <= 0x0D) || first == 0x20) std::abort();
            if ((last >= 0x09 && last <= 0x0D) || last == 0x20) std::abort();
            if (s->find('\0') != std::string::npos || s->find('\xFD') != std::string::npos) std::abort();
        }
    }
    return 0;
}
