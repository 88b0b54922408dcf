// Numbers drawn with the game's digit pictures.
#include <gtest/gtest.h>

#include <climits>

#include "engine/Actions.h"
#include "engine/Node.h"
#include "game/ui/SpriteNumber.h"
#include "tests/harness/Harness.h"

namespace {

class SpriteDigits : public ::testing::Test {
protected:
    SpriteDigits() : h(HarnessOptions{.draw = false}) {}
    // Without a holder the digits become children of the number itself; with one they go into the
    // holder and the number has no children. The 3 is the z order each digit gets, and the RefPtr
    // keeps the number alive without a parent.
    static lv::RefPtr<SpriteNumber> make(const std::string& text, lv::Node* holder = nullptr) {
        return lv::RefPtr<SpriteNumber>(SpriteNumber::create(text, 3, "ingame/ea0", "png", holder, false));
    }
    static float left(lv::Sprite* s) { return s->getBoundingBox().minX(); }
    static float right(lv::Sprite* s) { return s->getBoundingBox().maxX(); }
    Harness h;
};

TEST_F(SpriteDigits, DigitsSitSideBySideByAlignment) {
    auto n = make("1234");
    const auto& d = n->getDigits();
    ASSERT_EQ(d.size(), 4u);
    int width = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i]->getTag(), SpriteNumber::kDigitTag);
        EXPECT_EQ(d[i]->getLocalZOrder(), 3);
        EXPECT_EQ(d[i]->getParent(), n.get());
        EXPECT_EQ(d[i]->getPositionY(), 0);
        width += int(d[i]->getContentSize().width);
        if (i > 0) EXPECT_FLOAT_EQ(left(d[i].get()), right(d[i - 1].get()));
    }
    EXPECT_EQ(n->getNumWidth(), width);
    EXPECT_FLOAT_EQ(left(d.front().get()), -float(width) / 2);  // centred by default

    n->setAlign(SpriteNumber::Right);
    EXPECT_FLOAT_EQ(right(n->getDigits().back().get()), 0);
    n->setAlign(SpriteNumber::Left);
    EXPECT_FLOAT_EQ(left(n->getDigits().front().get()), 0);

    const lv::Rect box = n->getBoundingBox();
    EXPECT_FLOAT_EQ(box.minX(), 0);
    EXPECT_FLOAT_EQ(box.size.width, float(width));
    n->setScale(2);
    EXPECT_EQ(n->getNumWidth(), 2 * width);
}

TEST_F(SpriteDigits, RebuildsLeaveOnlyTheNewDigitsInTheHolder) {
    lv::RefPtr<lv::Node> holder(lv::Node::create());
    auto n = make("100", holder.get());
    EXPECT_EQ(holder->getChildrenCount(), 3u);
    EXPECT_EQ(n->getChildrenCount(), 0u);
    n->setNum(7);
    // The three digits of "100" must leave the holder, although it is not the number's own node,
    // before the single 7 stands alone there.
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    EXPECT_EQ(n->getNum(), 7);
    // A negative int is shown as "0". A negative text is different: its value is kept, as the
    // saturation cases below show.
    n->setNum(-5);
    EXPECT_EQ(n->getText(), "0");
    // A character without a picture takes no room.
    n->setNum("4x2");
    EXPECT_EQ(holder->getChildrenCount(), 2u);
    // The value is read up to the first character that is no digit, so "4x2" gives 4 although both
    // 4 and 2 are drawn.
    EXPECT_EQ(n->getNum(), 4);
    EXPECT_EQ(SpriteNumber::create(std::string(), "ingame/ea0", "png")->getBoundingBox(), lv::Rect());
}

TEST_F(SpriteDigits, LongTextsAreCutAndTheValueSaturates) {
    auto n = make(std::string(64, '9'));
    EXPECT_EQ(n->getDigits().size(), std::size_t(SpriteNumber::kMaxCharacters));
    EXPECT_EQ(n->getNum(), INT_MAX);
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"-99999999999", INT_MIN}, {"12ab", 12}, {"ab", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        n->setNum(std::string(c.text));
        EXPECT_EQ(n->getNum(), c.value) << c.text;
    }
}

TEST_F(SpriteDigits, LooksApplyToTheDigitsNotTheNode) {
    auto n = make("58");
    n->setVisibleNum(false);
    n->setOpacityNum(90);
    n->setColorNum({10, 20, 30});
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getOpacity(), 255);
    for (const auto& d : n->getDigits()) {
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->getOpacity(), 90);
        EXPECT_EQ(d->getColor(), (lv::Color3B{10, 20, 30}));
    }
    h.scene()->addChild(n.get());
    lv::RefPtr<lv::Action> fade(lv::FadeOut::create(0.3f));
    n->runActionNum(fade.get());
    EXPECT_EQ(fade->getTarget(), nullptr);  // each digit runs its own copy
    for (const auto& d : n->getDigits()) EXPECT_EQ(d->getNumberOfRunningActions(), 1u);
    h.stepSeconds(0.4f);
    for (const auto& d : n->getDigits()) EXPECT_EQ(d->getDisplayedOpacity(), 0);
}

}  // namespace
