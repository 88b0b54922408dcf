#include "game/ui/StringUtil.h"

#include <algorithm>
#include <cstring>

#include "engine/Files.h"
#include "game/ui/GameLanguage.h"

namespace {

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the UTF-8 sequence a lead byte starts (1 for anything else).
size_t sequenceLength(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// 0x85 and 0xA0 are space on their own (and as U+0085 and U+00A0, C2 85 and
// C2 A0), but they are also continuation bytes of many other characters
// ("ム" is E3 83 A0): one that belongs to such a character is no space.
bool insideOtherCharacter(const std::string& s, size_t i) {
    size_t j = i;
    while (j > 0 && i - j < 3 && isContinuation(static_cast<uint8_t>(s[j - 1]))) --j;
    if (j == 0) return false;
    uint8_t lead = static_cast<uint8_t>(s[j - 1]);
    size_t len = sequenceLength(lead);
    return len > 1 && lead != 0xC2 && i - (j - 1) < len;
}

// Cuts a buffer filled from the file to its room without splitting a
// character at the cut.
std::string cutToRoom(const uint8_t* begin, size_t n, size_t room) {
    const char* text = reinterpret_cast<const char*>(begin);
    return std::string(text, StringUtil::utf8_cutLength(text, n, room));
}

bool isValidCode(const char* code) {
    if (!code || !*code || std::strlen(code) > 16) return false;
    for (const char* c = code; *c; ++c) {
        bool ok =
            (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_' || *c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

StringUtil* StringUtil::Instance() {
    static StringUtil* instance = new StringUtil();
    return instance;
}

bool StringUtil::isspace_unicode1(uint8_t b) { return (b >= 0x09 && b <= 0x0D) || b == 0x20 || b == 0x85 || b == 0xA0; }

size_t StringUtil::utf8_cutLength(const char* text, size_t length, size_t room) {
    if (length <= room) return length;
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    // The lead byte of the character the cut falls into is at most three
    // bytes back; without one there is no character to split.
    for (size_t back = 1; back <= 3 && back <= room; ++back) {
        uint8_t b = s[room - back];
        if (isContinuation(b)) continue;
        return sequenceLength(b) > back ? room - back : room;
    }
    return room;
}

void StringUtil::utf8_trim(std::string& s) {
    size_t e = s.size();
    while (e > 0) {
        uint8_t c = static_cast<uint8_t>(s[e - 1]);
        if (!isspace_unicode1(c)) break;
        if (c == 0x85 || c == 0xA0) {
            if (e >= 2 && static_cast<uint8_t>(s[e - 2]) == 0xC2) {
                e -= 2;
                continue;
            }
            if (insideOtherCharacter(s, e - 1)) break;
        }
        --e;
    }
    s.resize(e);

    size_t b = 0;
    while (b < s.size()) {
        uint8_t c = static_cast<uint8_t>(s[b]);
        if (c == 0xC2 && b + 1 < s.size() &&
            (static_cast<uint8_t>(s[b + 1]) == 0x85 || static_cast<uint8_t>(s[b + 1]) == 0xA0)) {
            b += 2;
            continue;
        }
        if (!isspace_unicode1(c)) break;
        ++b;
    }
    s.erase(0, b);
}

size_t StringUtil::getNextKeyValuePair(const uint8_t* data, size_t end, size_t pos, std::string& key,
                                       std::string& text) {
    const uint8_t* open = std::find(data + pos, data + end, '[');
    if (open == data + end) return end + 1;
    const uint8_t* close = std::find(open + 1, data + end, ']');
    if (close == data + end) return end + 1;
    key = cutToRoom(open + 1, static_cast<size_t>(close - open - 1), kKeyRoom);
    utf8_trim(key);
    const uint8_t* next = std::find(close + 1, data + end, '[');
    text = cutToRoom(close + 1, static_cast<size_t>(next - close - 1), kTextRoom);
    utf8_trim(text);
    return static_cast<size_t>(next - data);
}

std::vector<std::pair<std::string, std::string>> StringUtil::parse(const uint8_t* data, size_t size) {
    std::vector<std::pair<std::string, std::string>> entries;
    if (!data) return entries;
    size_t end = 0;
    while (end < size && data[end] != 0x00 && data[end] != 0xFD) ++end;
    size_t pos = 0;
    while (pos < end) {
        std::string key, text;
        size_t next = getNextKeyValuePair(data, end, pos, key, text);
        if (next > end) break;
        entries.emplace_back(std::move(key), std::move(text));
        pos = next;
    }
    return entries;
}

void StringUtil::loadTxt(const char* code) {
    lv::Files& files = lv::Files::instance();
    // Only a plain code names a file; anything else reads the English texts.
    std::string path = isValidCode(code) ? files.fullPath(std::string(code) + ".txt") : "";
    const std::string loaded = path.empty() ? "en" : code;
    if (path.empty()) path = files.fullPath("en.txt");
    // The pictures and the faces follow the texts, even when there are none.
    GameLanguage::apply(loaded);
    if (path.empty()) return;
    std::vector<uint8_t> bytes = files.readAll(path);
    for (auto& [key, text] : parse(bytes.data(), bytes.size())) table_[key] = std::move(text);
}

const char* StringUtil::getText(const char* key) const {
    if (!key) return nullptr;
    auto it = table_.find(key);
    return it == table_.end() ? nullptr : it->second.c_str();
}
