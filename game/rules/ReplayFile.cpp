#include "game/rules/ReplayFile.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "game/maze/LevelBand.h"
#include "game/maze/MazeLimits.h"

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'L', 'V', 'R', 'P'};
constexpr int kLastDarkStage = 600;

}  // namespace

std::uint32_t replayChecksum(std::span<const std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

namespace {

class Writer {
public:
    void u8(std::uint32_t v) { out_.push_back(std::uint8_t(v)); }
    void u16(std::uint32_t v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8((v >> (8 * i)) & 0xFF);
    }
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            u8(std::uint32_t(v & 0x7F) | 0x80);
            v >>= 7;
        }
        u8(std::uint32_t(v));
    }
    std::vector<std::uint8_t>& bytes() { return out_; }

private:
    std::vector<std::uint8_t> out_;
};

// Reads from a span that has been bounded already; every read says whether
// the bytes were there, and the first failure sticks.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == in_.size(); }
    std::size_t remaining() const { return in_.size() - at_; }
    std::uint32_t u8() {
        if (!ok_ || at_ >= in_.size()) return fail();
        return in_[at_++];
    }
    std::uint32_t u16() {
        const std::uint32_t lo = u8();
        return lo | (u8() << 8);
    }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= u8() << (8 * i);
        return v;
    }
    std::int32_t i32() { return std::int32_t(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }
    // At most five bytes: every count of the format fits in 32 bits.
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint32_t b = u8();
            if (!ok_) return 0;
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        return fail();
    }
    std::string text(std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n && ok_; ++i) s.push_back(char(u8()));
        return s;
    }

private:
    std::uint32_t fail() {
        ok_ = false;
        return 0;
    }
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

bool isSaneFrameTime(float dt) { return std::isfinite(dt) && dt >= 0.0f && dt <= kMaxFrameSeconds; }
// Torches lie on the screen or a little off it; nothing else is a place.
bool isSanePlace(float v) { return std::isfinite(v) && std::fabs(v) <= 10000.0f; }

}  // namespace

std::vector<std::uint8_t> encodeReplay(const Replay& r) {
    Writer w;
    for (std::uint8_t b : kMagic) w.u8(b);
    w.u8(kReplayFormat);
    const std::string version = r.gameVersion.substr(0, kMaxVersionBytes);
    w.u8(std::uint32_t(version.size()));
    for (char c : version) w.u8(std::uint8_t(c));
    w.u8(std::uint32_t(r.mode));
    w.u16(std::uint32_t(r.level));
    w.u16(std::uint32_t(r.darkStage));
    w.u8(r.startAtFinish ? 1 : 0);
    w.u32(r.levelChecksum);

    const ReplayOutcome& o = r.outcome;
    w.u8(o.won ? 1 : 0);
    w.i32(o.grade);
    w.u32(std::uint32_t(o.clearSeconds));
    w.f32(o.clearTime);
    w.u32(std::uint32_t(o.moves));
    w.u8(std::uint32_t(o.torchesUsed));
    w.u8(o.flashUsed ? 1 : 0);
    w.u32(std::uint32_t(o.hintsUsed));
    w.u32(std::uint32_t(o.continues));

    // Frame times in runs of equal values: a fixed-step game is a handful
    // of bytes, a real window's about five a frame.
    w.varint(r.frameTimes.size());
    std::vector<std::pair<std::uint64_t, float>> runs;
    for (float dt : r.frameTimes) {
        if (!runs.empty() && std::bit_cast<std::uint32_t>(runs.back().second) == std::bit_cast<std::uint32_t>(dt))
            ++runs.back().first;
        else
            runs.push_back({1, dt});
    }
    w.varint(runs.size());
    for (const auto& [count, dt] : runs) {
        w.varint(count);
        w.f32(dt);
    }

    w.varint(r.inputs.size());
    std::uint32_t frame = 0;
    for (const ReplayInput& in : r.inputs) {
        w.varint(in.frame - frame);
        frame = in.frame;
        w.u8(in.kind);
        if (in.kind == ReplayInput::Move) {
            w.u8(std::uint32_t(in.direction));
            w.u8(std::uint32_t(in.fromX));
            w.u8(std::uint32_t(in.fromY));
            w.u8(std::uint32_t(in.toX));
            w.u8(std::uint32_t(in.toY));
        } else if (in.kind == ReplayInput::Torch) {
            w.f32(in.x);
            w.f32(in.y);
        }
    }
    w.u32(replayChecksum(w.bytes()));
    return std::move(w.bytes());
}

bool decodeReplay(std::span<const std::uint8_t> bytes, Replay& out, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return refuse("not a Lumivale replay (it does not begin with LVRP)");
    if (bytes.size() > kMaxReplayBytes)
        return refuse("larger than any replay (" + std::to_string(bytes.size()) + " bytes; at most " +
                      std::to_string(kMaxReplayBytes) + ")");
    if (bytes.size() < kMagic.size() + 1 + 4) return refuse("cut short");
    const int format = bytes[kMagic.size()];
    if (format != kReplayFormat)
        return refuse("replay format " + std::to_string(format) + "; this game reads format " +
                      std::to_string(kReplayFormat));
    const std::span<const std::uint8_t> body = bytes.first(bytes.size() - 4);
    Reader tail(bytes.last(4));
    if (tail.u32() != replayChecksum(body)) return refuse("damaged: its checksum does not match its contents");

    Reader in(body.subspan(kMagic.size() + 1));
    Replay r;
    const std::size_t versionBytes = in.u8();
    if (!in.ok() || versionBytes == 0 || versionBytes > kMaxVersionBytes) return refuse("damaged: no game version");
    r.gameVersion = in.text(versionBytes);
    for (char c : r.gameVersion)
        if (c < 0x21 || c > 0x7E) return refuse("damaged: the game version is not printable");

    const std::uint32_t mode = in.u8();
    if (mode > GameMode::Dark) return refuse("unknown game mode " + std::to_string(mode));
    r.mode = GameMode::Type(mode);
    r.level = int(in.u16());
    r.darkStage = int(in.u16());
    const std::uint32_t flags = in.u8();
    r.levelChecksum = in.u32();
    if (!in.ok()) return refuse("cut short");
    if (r.level < 1 || r.level > kShippedLevels) return refuse("no level " + std::to_string(r.level));
    if (r.mode == GameMode::Dark ? r.darkStage < 1 || r.darkStage > kLastDarkStage : r.darkStage != 0)
        return refuse("dark stage " + std::to_string(r.darkStage) + " does not go with this game mode");
    if (flags > 1) return refuse("damaged: unknown flags");
    r.startAtFinish = flags == 1;

    ReplayOutcome& o = r.outcome;
    const std::uint32_t won = in.u8();
    o.grade = in.i32();
    o.clearSeconds = int(in.u32());
    o.clearTime = in.f32();
    o.moves = int(in.u32());
    o.torchesUsed = int(in.u8());
    const std::uint32_t flash = in.u8();
    o.hintsUsed = int(in.u32());
    o.continues = int(in.u32());
    if (!in.ok()) return refuse("cut short");
    if (won > 1 || flash > 1 || o.clearSeconds < 0 || o.moves < 0 || o.hintsUsed < 0 || o.continues < 0 ||
        o.torchesUsed > 3 || !std::isfinite(o.clearTime) || o.clearTime < 0.0f)
        return refuse("damaged: its result is no result a game can have");
    o.won = won == 1;
    o.flashUsed = flash == 1;

    const std::uint64_t frames = in.varint();
    const std::uint64_t runs = in.varint();
    if (!in.ok()) return refuse("cut short");
    if (frames == 0 || frames > kMaxReplayFrames)
        return refuse(std::to_string(frames) + " frames; a replay has 1 to " + std::to_string(kMaxReplayFrames));
    if (runs == 0 || runs > frames) return refuse("damaged: " + std::to_string(runs) + " runs of frame times");
    r.frameTimes.reserve(std::size_t(frames));
    for (std::uint64_t i = 0; i < runs; ++i) {
        const std::uint64_t count = in.varint();
        const float dt = in.f32();
        if (!in.ok()) return refuse("cut short");
        if (count == 0 || count > frames - r.frameTimes.size())
            return refuse("damaged: the frame times do not add up to " + std::to_string(frames) + " frames");
        if (!isSaneFrameTime(dt))
            return refuse("a frame of " + std::to_string(dt) + " s; a frame lasts 0 to " +
                          std::to_string(kMaxFrameSeconds) + " s");
        r.frameTimes.insert(r.frameTimes.end(), std::size_t(count), dt);
    }
    if (r.frameTimes.size() != frames)
        return refuse("damaged: the frame times do not add up to " + std::to_string(frames) + " frames");

    const std::uint64_t inputs = in.varint();
    if (!in.ok()) return refuse("cut short");
    if (inputs > kMaxReplayInputs || inputs > in.remaining())
        return refuse(std::to_string(inputs) + " inputs; a replay has at most " + std::to_string(kMaxReplayInputs));
    r.inputs.reserve(std::size_t(inputs));
    std::uint64_t frame = 0;
    for (std::uint64_t i = 0; i < inputs; ++i) {
        ReplayInput input;
        frame += in.varint();
        const std::uint32_t kind = in.u8();
        if (!in.ok()) return refuse("cut short");
        const std::string which = "input " + std::to_string(i + 1);
        if (frame >= frames) return refuse(which + " comes after the last frame");
        input.frame = std::uint32_t(frame);
        switch (kind) {
        case ReplayInput::Move:
            input.kind = ReplayInput::Move;
            input.direction = int(in.u8());
            input.fromX = int(in.u8());
            input.fromY = int(in.u8());
            input.toX = int(in.u8());
            input.toY = int(in.u8());
            if (!in.ok()) return refuse("cut short");
            if (input.direction < 1 || input.direction > 4)
                return refuse(which + " moves in no direction (" + std::to_string(input.direction) + ")");
            if (input.fromX >= kMaxCellsAcross || input.toX >= kMaxCellsAcross || input.fromY >= kMaxCellsUp ||
                input.toY >= kMaxCellsUp)
                return refuse(which + " names a cell outside every maze");
            break;
        case ReplayInput::Torch:
            input.kind = ReplayInput::Torch;
            input.x = in.f32();
            input.y = in.f32();
            if (!in.ok()) return refuse("cut short");
            if (!isSanePlace(input.x) || !isSanePlace(input.y)) return refuse(which + " places a torch nowhere");
            break;
        case ReplayInput::Flash:
        case ReplayInput::Hint:
        case ReplayInput::Continue: input.kind = ReplayInput::Kind(kind); break;
        default: return refuse(which + " is of unknown kind " + std::to_string(kind));
        }
        r.inputs.push_back(input);
    }
    if (!in.atEnd()) return refuse("damaged: bytes after the last input");
    out = std::move(r);
    return true;
}
