#include "desktop/race/RaceMessage.h"

#include <algorithm>
#include <cstring>

#include "game/maze/LevelBand.h"

namespace {

using Type = RaceMessage::Type;

// "LVR?" and "LVR!": as a transport header, 0x4C56 names peer 0xC56.
constexpr uint8_t kQueryTag[4] = {'L', 'V', 'R', '?'};
constexpr uint8_t kAnswerTag[4] = {'L', 'V', 'R', '!'};
// A text's length travels in one byte, so 255 is the most it can name.
constexpr size_t kMaxWireText = 255;

class Writer {
public:
    void u8(unsigned v) { bytes.push_back(static_cast<uint8_t>(v)); }
    // The wider writers build on the narrower, high part first; u8() keeps the low eight bits, so
    // u16(0x1234) appends 0x12 and then 0x34.
    void u16(unsigned v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void text(const std::string& s) {
        size_t n = std::min(s.size(), kMaxWireText);
        u8(static_cast<unsigned>(n));
        bytes.insert(bytes.end(), s.begin(), s.begin() + static_cast<long>(n));
    }
    std::vector<uint8_t> bytes;
};

// A read returns false when too few bytes are left. It may have consumed some by then, so callers
// give the packet up at the first failure.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), left_(size) {}
    bool u8(unsigned& v) {
        if (left_ < 1) return false;
        v = *p_++;
        --left_;
        return true;
    }
    bool u16(unsigned& v) {
        unsigned hi, lo;
        if (!u8(hi) || !u8(lo)) return false;
        v = hi << 8 | lo;
        return true;
    }
    bool u32(uint32_t& v) {
        unsigned hi, lo;
        if (!u16(hi) || !u16(lo)) return false;
        v = static_cast<uint32_t>(hi) << 16 | lo;
        return true;
    }
    bool text(std::string& s) {
        unsigned n;
        // The length is checked against what is left before the text is touched: a length of 200
        // with 10 bytes remaining fails here.
        if (!u8(n) || left_ < n) return false;
        s.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        left_ -= n;
        return true;
    }
    bool done() const { return left_ == 0; }

private:
    const uint8_t* p_;
    size_t left_;
};

// Counts travel as unsigned 32 bits; whatever they say, the game sees a
// count within its record's range.
int boundedCount(uint32_t v) { return static_cast<int>(std::min<uint32_t>(v, kRaceMaxRecord)); }
// Counts from this side may be negative; they are lifted to 0 before writeFacts() casts them, so
// -5 goes out as 0 and not as 4294967291.
int boundedCount(int v) { return std::clamp(v, 0, kRaceMaxRecord); }

bool isCountry(const std::string& c) {
    return c.size() == 2 && c[0] >= 'a' && c[0] <= 'z' && c[1] >= 'a' && c[1] <= 'z';
}

// Cuts to `room` bytes, never inside a character; `s` is valid UTF-8.
std::string cutName(std::string s, size_t room) {
    if (s.size() <= room) return s;
    // s[n] is the first byte that would be dropped. While it is a continuation byte the cut lies
    // inside a character and moves back: with room 32 and a two-byte character in bytes 31 and 32,
    // n goes from 32 to 31 and the whole character is left out.
    size_t n = room;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

// A name is shown on the play scene's HUD: it must be text, not controls.
bool isShowableName(const std::string& s) {
    if (!isValidUtf8Text(s)) return false;
    // Read as unsigned, so that the bytes of multi-byte characters, 0x80 and up, do not turn
    // negative and count as controls.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// A short packet or an unshowable name fails the read, while a bad country is merely blanked. The
// name is checked whole before it is cut, so a control character at byte 40 still refuses the
// packet though at most 32 bytes would be kept.
bool readFacts(Reader& r, RacePlayerFacts& f) {
    uint32_t wins, losses;
    if (!r.text(f.name) || !r.text(f.country) || !r.u32(wins) || !r.u32(losses)) return false;
    if (!isShowableName(f.name)) return false;
    f.name = cutName(f.name, kRaceNameRoom);
    if (f.name.empty()) f.name = "Player";
    if (!isCountry(f.country)) f.country.clear();
    f.wins = boundedCount(wins);
    f.losses = boundedCount(losses);
    return true;
}

void writeFacts(Writer& w, const RacePlayerFacts& f) {
    w.text(f.name);
    w.text(f.country);
    w.u32(static_cast<uint32_t>(boundedCount(f.wins)));
    w.u32(static_cast<uint32_t>(boundedCount(f.losses)));
}

bool isLevel(unsigned level) { return level >= 1 && level <= 1000; }

}  // namespace

bool isValidUtf8Text(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c == 0) return false;
        // extra is the number of continuation bytes the lead byte announces; cp gathers the code
        // point, starting with the lead byte's own bits.
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // A continuation byte without a lead, or a byte from 0xF8 up, cannot begin a
            // character.
            return false;
        }
        // The character's last byte sits at i + extra and must exist: a lone two-byte lead at the
        // end of the text gives i + 1 == n and is refused.
        if (i + extra >= n) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode's end.
        static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        // The bytes C0 AF decode to 0x2F, which is below kLeast[1] (0x80), so this longer spelling
        // of a one-byte character is refused.
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Applies the limits of readFacts(), except that an unshowable name becomes "Player" instead of
// failing. It is cleared before the cut because cutName() relies on valid UTF-8.
RacePlayerFacts boundedFacts(RacePlayerFacts f) {
    if (!isShowableName(f.name)) f.name.clear();
    f.name = cutName(f.name, kRaceNameRoom);
    if (f.name.empty()) f.name = "Player";
    if (!isCountry(f.country)) f.country.clear();
    f.wins = boundedCount(f.wins);
    f.losses = boundedCount(f.losses);
    return f;
}

// Cells count from 0, so in a maze 10 cells across x runs from 0 to 9. The level picks the band
// that gives the size.
bool positionInGrid(int level, int x, int y) {
    const LevelBand& band = levelBand(level);
    return x >= 0 && y >= 0 && x < band.cellsAcross && y < band.cellsUp;
}

RaceMessage RaceMessage::hello(const RacePlayerFacts& me) {
    RaceMessage m;
    m.type = Type::Hello;
    m.player = me;
    return m;
}

RaceMessage RaceMessage::welcome(const RacePlayerFacts& me) {
    RaceMessage m = hello(me);
    m.type = Type::Welcome;
    return m;
}

RaceMessage RaceMessage::refuse(Refusal why) {
    RaceMessage m;
    m.type = Type::Refuse;
    m.refusal = why;
    return m;
}

// Of the player's facts only the two counts travel in an Accept; name and country are known from
// Hello or Welcome.
RaceMessage RaceMessage::accept(uint32_t match, bool dark, int level, int wins, int losses) {
    RaceMessage m;
    m.type = Type::Accept;
    m.match = match;
    m.dark = dark;
    m.level = level;
    m.player.wins = wins;
    m.player.losses = losses;
    return m;
}

RaceMessage RaceMessage::start(uint32_t match, int level, bool dark) {
    RaceMessage m;
    m.type = Type::Start;
    m.match = match;
    m.level = level;
    m.dark = dark;
    return m;
}

// Takes the cell as given: encodeRaceMessage() clamps it to what the wire can hold, and the
// receiver checks it with positionInGrid().
RaceMessage RaceMessage::position(uint32_t match, int x, int y, int direction) {
    RaceMessage m;
    m.type = Type::Position;
    m.match = match;
    m.x = x;
    m.y = y;
    m.direction = direction;
    return m;
}

RaceMessage RaceMessage::ping(uint32_t match, uint32_t sequence) {
    RaceMessage m;
    m.type = Type::Ping;
    m.match = match;
    m.sequence = sequence;
    return m;
}

RaceMessage RaceMessage::pong(uint32_t match, uint32_t sequence) {
    RaceMessage m = ping(match, sequence);
    m.type = Type::Pong;
    return m;
}

RaceMessage RaceMessage::finish(uint32_t match) {
    RaceMessage m;
    m.type = Type::Finish;
    m.match = match;
    return m;
}

RaceMessage RaceMessage::giveUp(uint32_t match) {
    RaceMessage m = finish(match);
    m.type = Type::GiveUp;
    return m;
}

RaceMessage RaceMessage::leave() {
    RaceMessage m;
    m.type = Type::Leave;
    return m;
}

std::vector<uint8_t> encodeRaceMessage(const RaceMessage& m) {
    Writer w;
    w.u8(static_cast<unsigned>(m.type));
    switch (m.type) {
    case Type::Hello:
    case Type::Welcome:
        w.u16(m.version);
        writeFacts(w, m.player);
        break;
    case Type::Refuse:
        w.u8(static_cast<unsigned>(m.refusal));
        w.u16(m.version);
        break;
    case Type::Accept:
        w.u32(m.match);
        w.u8(m.dark ? 1 : 0);
        w.u16(static_cast<unsigned>(std::clamp(m.level, 1, 1000)));
        w.u32(static_cast<uint32_t>(boundedCount(m.player.wins)));
        w.u32(static_cast<uint32_t>(boundedCount(m.player.losses)));
        break;
    case Type::Start:
        w.u32(m.match);
        w.u16(static_cast<unsigned>(std::clamp(m.level, 1, 1000)));
        w.u8(m.dark ? 1 : 0);
        break;
    case Type::Position:
        w.u32(m.match);
        w.u16(static_cast<unsigned>(std::clamp(m.x, 0, 0xFFFF)));
        w.u16(static_cast<unsigned>(std::clamp(m.y, 0, 0xFFFF)));
        w.u8(static_cast<unsigned>(std::clamp(m.direction, 0, 255)));
        break;
    case Type::Ping:
    case Type::Pong:
        w.u32(m.match);
        w.u32(m.sequence);
        break;
    case Type::Finish:
    case Type::GiveUp: w.u32(m.match); break;
    case Type::Leave: break;
    }
    return std::move(w.bytes);
}

std::optional<RaceMessage> decodeRaceMessage(const uint8_t* data, size_t size) {
    if (!data) return std::nullopt;
    Reader r(data, size);
    unsigned type;
    if (!r.u8(type)) return std::nullopt;
    RaceMessage m;
    m.type = static_cast<Type>(type);
    unsigned a = 0, b = 0, c = 0;
    bool ok = false;
    switch (m.type) {
    case Type::Hello:
    case Type::Welcome:
        ok = r.u16(a) && readFacts(r, m.player);
        m.version = static_cast<uint16_t>(a);
        break;
    case Type::Refuse:
        ok = r.u8(a) && r.u16(b) && a >= 1 && a <= 3;
        m.refusal = static_cast<RaceMessage::Refusal>(a);
        m.version = static_cast<uint16_t>(b);
        break;
    case Type::Accept: {
        uint32_t wins = 0, losses = 0;
        ok = r.u32(m.match) && r.u8(a) && r.u16(b) && r.u32(wins) && r.u32(losses) && a <= 1 && isLevel(b);
        m.dark = a == 1;
        m.level = static_cast<int>(b);
        m.player.wins = boundedCount(wins);
        m.player.losses = boundedCount(losses);
        break;
    }
    case Type::Start:
        ok = r.u32(m.match) && r.u16(a) && r.u8(b) && isLevel(a) && b <= 1;
        m.level = static_cast<int>(a);
        m.dark = b == 1;
        break;
    case Type::Position:
        ok = r.u32(m.match) && r.u16(a) && r.u16(b) && r.u8(c) && c <= 4;
        m.x = static_cast<int>(a);
        m.y = static_cast<int>(b);
        m.direction = static_cast<int>(c);
        break;
    case Type::Ping:
    case Type::Pong: ok = r.u32(m.match) && r.u32(m.sequence); break;
    case Type::Finish:
    case Type::GiveUp: ok = r.u32(m.match); break;
    case Type::Leave: ok = true; break;
    }
    if (!ok || !r.done()) return std::nullopt;
    return m;
}

std::vector<uint8_t> raceQuery() {
    Writer w;
    for (uint8_t t : kQueryTag) w.u8(t);
    w.u16(kRaceProtocolVersion);
    return std::move(w.bytes);
}

bool isRaceQuery(const uint8_t* data, size_t size) {
    // Any version asks: the answer tells the seeker which one is hosted.
    return data && size == sizeof kQueryTag + 2 && std::memcmp(data, kQueryTag, sizeof kQueryTag) == 0;
}

std::vector<uint8_t> raceQueryAnswer(const RaceAnnouncement& a) {
    Writer w;
    for (uint8_t t : kAnswerTag) w.u8(t);
    w.u16(kRaceProtocolVersion);
    w.u16(a.port);
    w.u8(a.open ? 1 : 0);
    // An unshowable name goes out empty, and decodeRaceQueryAnswer() turns an empty one into
    // "Player".
    w.text(cutName(isShowableName(a.name) ? a.name : "", kRaceNameRoom));
    return std::move(w.bytes);
}

std::optional<RaceAnnouncement> decodeRaceQueryAnswer(const uint8_t* data, size_t size) {
    if (!data || size < sizeof kAnswerTag || std::memcmp(data, kAnswerTag, sizeof kAnswerTag) != 0) return std::nullopt;
    Reader r(data + sizeof kAnswerTag, size - sizeof kAnswerTag);
    unsigned version, port, open;
    RaceAnnouncement a;
    if (!r.u16(version) || !r.u16(port) || !r.u8(open) || !r.text(a.name) || !r.done()) return std::nullopt;
    // A race of another version cannot be joined, so it is not offered.
    if (version != kRaceProtocolVersion || port == 0 || open > 1 || !isShowableName(a.name)) return std::nullopt;
    a.name = cutName(a.name, kRaceNameRoom);
    if (a.name.empty()) a.name = "Player";
    a.port = static_cast<uint16_t>(port);
    a.open = open == 1;
    return a;
}
