#include "server/relay/RelayFrame.h"

#include <algorithm>

namespace {

uint32_t u32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
unsigned u16At(const uint8_t* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }

}  // namespace

std::vector<uint8_t> encodeRelayJoin(uint16_t version, const std::string& ticket) {
    const size_t n = std::min<size_t>(ticket.size(), 255);
    std::vector<uint8_t> out(4 + n);
    out[0] = static_cast<uint8_t>(RelayFrame::Join);
    out[1] = static_cast<uint8_t>(version >> 8);
    out[2] = static_cast<uint8_t>(version & 0xFF);
    out[3] = static_cast<uint8_t>(n);
    std::copy_n(ticket.data(), n, out.begin() + 4);
    return out;
}

std::optional<RelayJoin> decodeRelayJoin(const uint8_t* data, size_t size) {
    if (!data || size < 4 || data[0] != static_cast<uint8_t>(RelayFrame::Join)) return std::nullopt;
    const size_t n = data[3];
    if (size != 4 + n || n == 0 || n > 64) return std::nullopt;
    RelayJoin j;
    j.version = static_cast<uint16_t>(u16At(data + 1));
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = data[4 + i];
        if (c < 0x21 || c > 0x7E) return std::nullopt;
        j.ticket.push_back(static_cast<char>(c));
    }
    return j;
}

std::vector<uint8_t> encodeRelayJoined(bool host) {
    return {static_cast<uint8_t>(RelayFrame::Joined), static_cast<uint8_t>(host ? 1 : 2)};
}
std::vector<uint8_t> encodeRelayReady() { return {static_cast<uint8_t>(RelayFrame::Ready)}; }
std::vector<uint8_t> encodeRelayRefused(RelayRefusal why) {
    return {static_cast<uint8_t>(RelayFrame::Refused), static_cast<uint8_t>(why)};
}
std::vector<uint8_t> encodeRelayGone() { return {static_cast<uint8_t>(RelayFrame::Gone)}; }

RaceFrameInfo inspectRaceMessage(const uint8_t* data, size_t size) {
    RaceFrameInfo bad;
    if (!data || size < 1 || size > kRelayMaxPacket) return bad;
    RaceFrameInfo info;
    info.type = data[0];
    auto level = [](unsigned l) { return l >= 1 && l <= 1000; };
    switch (static_cast<RaceType>(data[0])) {
    case RaceType::Hello:
    case RaceType::Welcome: {
        // version, name, country, wins, losses
        size_t at = 3;
        for (int text = 0; text < 2; ++text) {
            if (at >= size) return bad;
            at += 1 + data[at];
        }
        return at + 8 == size ? info : bad;
    }
    case RaceType::Refuse: return size == 4 && data[1] >= 1 && data[1] <= 3 ? info : bad;
    case RaceType::Accept:
        if (size != 16 || data[5] > 1 || !level(u16At(data + 6))) return bad;
        break;
    case RaceType::Start:
        if (size != 8 || !level(u16At(data + 5)) || data[7] > 1) return bad;
        info.level = static_cast<int>(u16At(data + 5));
        break;
    case RaceType::Position:
        if (size != 10 || data[9] > 4) return bad;
        break;
    case RaceType::Ping:
    case RaceType::Pong:
        if (size != 9) return bad;
        break;
    case RaceType::Finish:
    case RaceType::GiveUp:
        if (size != 5) return bad;
        break;
    case RaceType::Leave: return size == 1 ? info : bad;
    default: return bad;
    }
    info.match = u32At(data + 1);
    return info;
}
