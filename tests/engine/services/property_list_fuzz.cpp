// Feeds arbitrary bytes to the property-list parser and walks whatever it
// returns through every accessor.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/PropertyList.h"

namespace {

// Adds up something from every accessor, so that each result is used and none of the calls can be
// dropped as having no effect.
size_t walk(const lv::PropertyList& v, int depth) {
    size_t n = v.asString().size() + static_cast<size_t>(v.asInt() & 1) + (v.asBool() ? 1 : 0);
    n += v.asReal() > 0 ? 1 : 0;
    for (const auto& [key, value] : v.entries()) {
        n += v[key] == value ? walk(value, depth + 1) : 0;
        n += v.stringFor(key).size();
    }
    for (size_t i = 0; i < v.size() && v.isArray(); ++i) n += walk(v[i], depth + 1);
    // Asks one past the last index and for a key that is probably absent, so failed look-ups are
    // exercised on every value.
    return n + v[v.size()].size() + v["missing"].size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lv::PropertyList top = lv::PropertyList::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    volatile size_t sink = walk(top, 0);
    (void)sink;
    return 0;
}
