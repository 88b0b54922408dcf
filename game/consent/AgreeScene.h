// The terms agreement that Korean-language players see on their first
// start: the terms of service and the policy on personal information in two
// scrolling boxes, each with a check box below. Ticking both stores the
// agreement and moves on to the consent scene or the logo screen.
//
//   lv::Director::instance().runWithScene(AgreeScene::createScene());
//
// Touch a box to tick or untick it (a touch that ends outside the box does
// nothing). With the keyboard or a controller: Tab, Left or Right moves a
// visible focus between the two check boxes, Up and Down scroll the text
// above the focused one, Enter or Space ticks it.
// The back key ends the application without storing anything. The texts come
// from "agree/agree_k.xml"; without that file, or with one that cannot be
// read, the boxes are empty, the check boxes still work, and the agreement
// is not stored (nobody agreed to texts they were never shown), so the
// scene comes back at the next start.
#pragma once

#include <map>

#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/PropertyList.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "game/ui/ScopedListener.h"

class AgreeScene : public lv::Layer {
public:
    static constexpr const char* kSceneName = "AgreeScene";
    static constexpr const char* kTextsFile = "agree/agree_k.xml";
    static constexpr int kTermsLines = 62;
    static constexpr int kPolicyLines = 20;
    static constexpr int kIdNone = 1;
    static constexpr int kIdTerms = 2;
    static constexpr int kIdPolicy = 3;
    // Child tags, for finding the parts.
    static constexpr int kTagTermsPanel = 20;
    static constexpr int kTagPolicyPanel = 21;
    static constexpr int kTagTermsBox = 22;
    static constexpr int kTagPolicyBox = 23;
    static constexpr int kTagFocus = 24;
    static constexpr int kTagMark = 1;  // the tick, child of its box
    // How far Up or Down scrolls a text.
    static constexpr float kKeyScroll = 60;

    static lv::Scene* createScene();
    static AgreeScene* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(lv::Touch* touch, lv::Event* event) override;
    void onTouchMoved(lv::Touch* touch, lv::Event* event) override;
    void onTouchEnded(lv::Touch* touch, lv::Event* event) override;
    void onTouchCancelled(lv::Touch* touch, lv::Event* event) override;
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;

    void setTouchObjectOpacity(lv::Node* node, uint8_t opacity);
    void callback_btn(int id);
    void checkAgree();

    bool termsTicked = false;
    bool policyTicked = false;
    lv::ScrollView* termsView() const { return termsView_; }
    lv::ScrollView* policyView() const { return policyView_; }
    // The box the keyboard focus is on (kIdTerms or kIdPolicy), or kIdNone
    // before a key moved it.
    int focusedId() const { return focusedId_; }

protected:
    AgreeScene() = default;

private:
    lv::ScrollView* buildTextBox(float centreY, const char* keyFormat, int lines, int panelTag);
    lv::Sprite* buildCheckBox(float y, int tag);
    void showFocus();

    lv::PropertyList texts_;
    bool textsLoaded_ = false;
    lv::Sprite* termsBox_ = nullptr;
    lv::Sprite* policyBox_ = nullptr;
    lv::Sprite* termsMark_ = nullptr;
    lv::Sprite* policyMark_ = nullptr;
    lv::ScrollView* termsView_ = nullptr;
    lv::ScrollView* policyView_ = nullptr;
    std::map<lv::Node*, int> touchObjects_;
    lv::Node* pressed_ = nullptr;
    int pressedId_ = kIdNone;
    int focusedId_ = kIdNone;
    ScopedListener touches_;
    ScopedListener keys_;
};
