#include "desktop/race/RaceMessage.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Type = RaceMessage::Type;

// One length byte, then the raw bytes: "Mina" becomes 4, 'M', 'i', 'n', 'a'. The length wraps
// above 255, so keep test strings shorter.
Bytes text(const std::string& s) {
    Bytes b{static_cast<uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// High byte first, so 9999999 (0x98967F) becomes 00 98 96 7F.
Bytes u32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
// Keeps the low 16 bits only; 1001 becomes 3, 233.
Bytes u16(unsigned v) { return {uint8_t(v >> 8), uint8_t(v)}; }

// The counts are unsigned so that a test can send values no int holds, such as 0xFFFFFFFF.
Bytes hello(const std::string& name, const std::string& country, uint32_t wins, uint32_t losses) {
    return cat({{1}, u16(1), text(name), text(country), u32(wins), u32(losses)});
}

// An empty vector may hand over a null pointer with size 0, so the decoder has to go by the size.
std::optional<RaceMessage> decode(const Bytes& b) { return decodeRaceMessage(b.data(), b.size()); }

TEST(RaceMessage, EveryTypeSurvivesItsEncoding) {
    RacePlayerFacts me{"Mina", "kr", 12, 3};
    const RaceMessage messages[] = {
        RaceMessage::hello(me),
        RaceMessage::welcome(me),
        RaceMessage::refuse(RaceMessage::Refusal::Version),
        RaceMessage::accept(7, true, 250, 9999999, 0),
        RaceMessage::start(7, 51, true),
        RaceMessage::position(7, 36, 48, 3),
        RaceMessage::ping(7, 99),
        RaceMessage::pong(7, 99),
        RaceMessage::finish(7),
        RaceMessage::giveUp(8),
        RaceMessage::leave(),
    };
    for (const RaceMessage& m : messages) {
        Bytes b = encodeRaceMessage(m);
        auto back = decode(b);
        ASSERT_TRUE(back) << "type " << int(m.type);
        EXPECT_EQ(back->type, m.type);
        EXPECT_EQ(back->match, m.match);
        EXPECT_EQ(back->player.name, m.player.name);
        EXPECT_EQ(back->player.country, m.player.country);
        EXPECT_EQ(back->player.wins, m.player.wins);
        EXPECT_EQ(back->level, m.level);
        EXPECT_EQ(back->dark, m.dark);
        EXPECT_EQ(back->x, m.x);
        EXPECT_EQ(back->y, m.y);
        EXPECT_EQ(back->direction, m.direction);
        EXPECT_EQ(back->sequence, m.sequence);
        EXPECT_EQ(back->refusal, m.refusal);
    }
}

TEST(RaceMessage, RefusesMalformedPackets) {
    // Starting from a valid packet, the two variants differ from it by one byte at the end, so
    // only their length can be the reason for refusal.
    const Bytes position = encodeRaceMessage(RaceMessage::position(1, 3, 4, 1));
    Bytes trailing = position;
    trailing.push_back(0);
    Bytes shortened(position.begin(), position.end() - 1);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The levels 0 and 1001 sit just outside the range. Among the names, C3 opens a two-byte
    // character that never ends, C0 AF is '/' in two bytes, and ED A0 80 is U+D800. The NUL case
    // passes its length, or the string would stop at "a".
    const Case cases[] = {
        {"empty", {}},
        {"unknown type", {42, 0, 0, 0, 1}},
        {"type zero", {0}},
        {"a byte left over", trailing},
        {"cut short", shortened},
        {"direction 5", cat({{6}, u32(1), u16(3), u16(4), {5}})},
        {"level 0", cat({{5}, u32(1), u16(0), {0}})},
        {"level 1001", cat({{5}, u32(1), u16(1001), {0}})},
        {"dark flag 2", cat({{5}, u32(1), u16(100), {2}})},
        {"refusal 9", cat({{3, 9}, u16(1)})},
        {"name longer than its bytes", cat({{1}, u16(1), {20, 'a', 'b'}})},
        {"name not UTF-8", hello("\xff\xfe", "kr", 0, 0)},
        {"name a cut character", hello("Mi\xc3", "kr", 0, 0)},
        {"name an overlong form", hello("\xc0\xaf", "kr", 0, 0)},
        {"name a surrogate", hello("\xed\xa0\x80", "kr", 0, 0)},
        {"name with a NUL", hello(std::string("a\0b", 3), "kr", 0, 0)},
        {"name with a control", hello("a\nb", "kr", 0, 0)},
    };
    for (const Case& c : cases) EXPECT_FALSE(decode(c.bytes)) << c.what;
}

TEST(RaceMessage, BoundsWhatItKeeps) {
    // 31 ASCII bytes and a three-byte character: the cut falls before it.
    std::string longName = std::string(31, 'x') + "\xe2\x82\xac" + "tail";
    struct Case {
        Bytes bytes;
        std::string name, country;
        int wins, losses;
    };
    // Counts stop at 9999999, an empty name turns into "Player", and a country that isn't two
    // lowercase letters turns empty: "KR" is dropped, not lowered.
    const Case cases[] = {
        {hello("Mina", "kr", 0, 9999999), "Mina", "kr", 0, 9999999},
        {hello(longName, "de", 10000000, 0xFFFFFFFFu), std::string(31, 'x'), "de", 9999999, 9999999},
        {hello("", "KR", 1, 2), "Player", "", 1, 2},
        {hello("\xea\xb9\x80", "k1", 1, 2), "\xea\xb9\x80", "", 1, 2},
        {hello("Bo", "kor", 1, 2), "Bo", "", 1, 2},
        {hello("Bo", "../", 1, 2), "Bo", "", 1, 2},
    };
    for (const Case& c : cases) {
        auto m = decode(c.bytes);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->player.name, c.name);
        EXPECT_LE(m->player.name.size(), kRaceNameRoom);
        EXPECT_EQ(m->player.country, c.country);
        EXPECT_EQ(m->player.wins, c.wins);
        EXPECT_EQ(m->player.losses, c.losses);
    }
    // An accept carries a record too, so the same cap must hold there: 20000000 wins come back as
    // kRaceMaxRecord.
    auto accept = decode(cat({{4}, u32(2), {0}, u16(70), u32(20000000), u32(5)}));
    ASSERT_TRUE(accept);
    EXPECT_EQ(accept->player.wins, kRaceMaxRecord);
}

TEST(RaceMessage, PositionsMustLieInTheMazeOfTheLevel) {
    struct Case {
        int level, x, y;
        bool inside;
    };
    // Level 51 has a 15 x 20 maze; level 501 and above 37 x 49.
    const Case cases[] = {
        {51, 0, 0, true},   {51, 14, 19, true},  {51, 15, 0, false},   {51, 0, 20, false},
        {51, -1, 3, false}, {501, 36, 48, true}, {501, 37, 48, false}, {501, 36, 49, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(positionInGrid(c.level, c.x, c.y), c.inside) << c.level << ": " << c.x << "," << c.y;
}

TEST(RaceMessage, DiscoveryAnswersAreCheckedLikeMessages) {
    RaceAnnouncement a{"Mina", 47810, true};
    Bytes b = raceQueryAnswer(a);
    auto back = decodeRaceQueryAnswer(b.data(), b.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Mina");
    EXPECT_EQ(back->port, 47810);
    EXPECT_TRUE(back->open);

    Bytes q = raceQuery();
    EXPECT_TRUE(isRaceQuery(q.data(), q.size()));
    // A query must not pass for an answer, though both belong to the same exchange.
    EXPECT_FALSE(decodeRaceQueryAnswer(q.data(), q.size()));

    // Each entry spoils one part of a good answer; the last two have a byte left over and '?'
    // where an answer has '!'.
    const Bytes bad[] = {
        cat({{'L', 'V', 'R', '!'}, u16(2), u16(47810), {1}, text("Mina")}),  // another version
        cat({{'L', 'V', 'R', '!'}, u16(1), u16(0), {1}, text("Mina")}),      // port 0
        cat({{'L', 'V', 'R', '!'}, u16(1), u16(47810), {1}, text("\xff")}),  // not UTF-8
        cat({{'L', 'V', 'R', '!'}, u16(1), u16(47810), {1}, text("Mina"), {0}}),
        cat({{'L', 'V', 'R', '?'}, u16(1), u16(47810), {1}, text("Mina")}),
    };
    for (const Bytes& x : bad) EXPECT_FALSE(decodeRaceQueryAnswer(x.data(), x.size()));
}

}  // namespace
