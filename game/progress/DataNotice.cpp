#include "game/progress/DataNotice.h"

#include <cstdio>
#include <deque>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/NineSlice.h"
#include "engine/Scene.h"
#include "game/ui/StringUtil.h"

namespace {

struct Waiting {
    DataNotice::Kind kind;
    std::string detail;
    bool told = false;  // on standard error
};

struct State {
    std::vector<DataNotice::Kind> posted;
    std::deque<Waiting> waiting;
    std::string text;  // on screen now
    float left = 0.0f;
};

State& state() {
    static State s;
    return s;
}

// The target the director's scheduler knows the notices by.
const int kTarget = 0;

// Above every popup and overlay the game adds (they go up to z 200).
constexpr int kZ = 1000;

std::string textOf(DataNotice::Kind kind) {
    const char* t = StringUtil::Instance()->getText(DataNotice::textKey(kind));
    return t ? t : "Load fail";
}

// The toast: the game's popup panel with the text in black, at the top of
// the design space, built on the running scene when it lacks one.
void showOn(lv::Scene* scene, const std::string& text) {
    if (!scene || scene->getChildByName(DataNotice::kNodeName)) return;
    auto* panel = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    if (!panel) return;
    panel->setName(DataNotice::kNodeName);
    panel->setContentSize({440, 110});
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(240, 720);
    // The system font, as the choice popups' questions: it has every script.
    auto* label =
        lv::Label::createWithSystemFont(text, "", 19, {410, 96}, lv::TextHAlign::Center, lv::TextVAlign::Center);
    if (label) {
        label->setColor(lv::Color3B::black());
        label->setPosition(220, 55);
        panel->addChild(label);
    }
    scene->addChild(panel, kZ);
}

void removeFrom(lv::Scene* scene) {
    if (!scene) return;
    if (lv::Node* n = scene->getChildByName(DataNotice::kNodeName)) n->removeFromParent();
}

void ensureScheduled() {
    lv::Scheduler& s = lv::Director::instance().getScheduler();
    if (!s.isUpdateScheduled(&kTarget)) s.scheduleUpdate([](float dt) { DataNotice::update(dt); }, &kTarget);
}

}  // namespace

const char* DataNotice::textKey(Kind kind) {
    switch (kind) {
    case Kind::Salvaged: return "DATA_SALVAGED";
    case Kind::ReadOnly: return "DATA_READ_ONLY";
    case Kind::DiskFull: return "DATA_DISK_FULL";
    case Kind::NoDataFolder: return "DATA_NO_FOLDER";
    }
    return "";
}

void DataNotice::post(Kind kind, const std::string& detail) {
    State& s = state();
    for (Kind k : s.posted)
        if (k == kind) return;
    s.posted.push_back(kind);
    s.waiting.push_back({kind, detail});
    ensureScheduled();
}

std::vector<DataNotice::Kind> DataNotice::posted() { return state().posted; }

std::string DataNotice::showing() { return state().left > 0.0f ? state().text : std::string(); }

void DataNotice::resetForTests() {
    State& s = state();
    removeFrom(lv::Director::instance().getRunningScene());
    s = State();
}

void DataNotice::update(float dt) {
    State& s = state();
    // For a terminal too, in the player's language (known by the first
    // frame), with the file concerned.
    for (Waiting& w : s.waiting) {
        if (w.told) continue;
        w.told = true;
        std::fprintf(stderr, "lumivale: %s%s%s\n", textOf(w.kind).c_str(), w.detail.empty() ? "" : " ",
                     w.detail.c_str());
    }
    lv::Scene* scene = lv::Director::instance().getRunningScene();
    if (s.left > 0.0f) {
        s.left -= dt;
        if (s.left <= 0.0f) {
            s.left = 0.0f;
            removeFrom(scene);
        }
    }
    if (s.left <= 0.0f && !s.waiting.empty()) {
        s.text = textOf(s.waiting.front().kind);
        s.waiting.pop_front();
        s.left = kSeconds;
    }
    // A scene that replaced the last one gets the toast for the time left.
    if (s.left > 0.0f) showOn(scene, s.text);
}
