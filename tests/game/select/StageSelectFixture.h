// A stage selection opened on a launched game, with a stored progress, and
// helpers that read the path's state in design units.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Director.h"
#include "game/menus/StageScene_myscrollBase.h"
#include "tests/harness/Harness.h"

namespace selecttest {

class SelectTest : public ::testing::Test {
protected:
    explicit SelectTest(bool draw = false, bool launch = true) : h(HarnessOptions{.draw = draw, .launch = launch}) {}

    // Replaces the running scene with the selection and runs its first frame.
    template <class Scene>
    Scene* open() {
        h.director().replaceScene(Scene::scene());
        h.step(1);
        auto* s = h.find<Scene>();
        EXPECT_NE(s, nullptr);
        return s;
    }

    // The button showing a level, or nullptr when no slot shows it.
    static lv::Node* button(const StageScene_myscrollBase* s, int level) {
        int slot = s->slotOf(level);
        return slot < 0 ? nullptr : s->slotButton(slot);
    }

    // Every shown button stands where the scroll position puts its level,
    // and shows a level of the path; "" when so, else what is wrong.
    static std::string pathInPlace(const StageScene_myscrollBase* s, int levels) {
        for (int i = 0; i < StageScene_myscrollBase::kSlots; ++i) {
            const lv::Node* b = s->slotButton(i);
            if (!b->isVisible()) continue;
            int level = b->getUserValue();
            if (level < 1 || level > levels) return "level " + std::to_string(level) + " shown";
            lv::Vec2 want = StageScene_myscrollBase::levelPlace(level, s->getScrollPosition());
            if (std::fabs(b->getPositionX() - want.x) > 0.01f || std::fabs(b->getPositionY() - want.y) > 0.01f)
                return "level " + std::to_string(level) + " at y " + std::to_string(b->getPositionY()) + ", wanted " +
                       std::to_string(want.y);
        }
        return "";
    }

    // Frames until the path rests (no glide, no return, no key glide), at most 10 s.
    void settle(const StageScene_myscrollBase* s) {
        float last = s->getScrollPosition();
        for (int i = 0; i < 600; ++i) {
            h.step(1);
            if (s->getVelocity() == 0 && !s->isReturning() && s->getScrollPosition() == last) return;
            last = s->getScrollPosition();
        }
        ADD_FAILURE() << "the path is still moving";
    }

    // A drag as a finger makes it: press, `moves` moves spread over
    // `frames` frames (several moves a frame when moves > frames), release
    // where the last move ended.
    void drag(lv::Vec2 from, lv::Vec2 to, int frames, int moves) {
        auto& d = h.director();
        d.injectTouchBegan(0, from);
        h.step(1);
        int sent = 0;
        for (int f = 1; f <= frames; ++f) {
            int due = moves * f / frames;
            for (; sent < due; ++sent) d.injectTouchMoved(0, from + (to - from) * (float(sent + 1) / moves));
            if (f < frames) h.step(1);
        }
        d.injectTouchEnded(0, to);
        h.step(1);
    }

    void wheel(float notches) {
        h.director().injectWheel({240, 300}, notches);
        h.step(1);
    }

    Harness h;
};

}  // namespace selecttest
