// SpriteNumber: a short text, usually a number, drawn as a row of pictures,
// one per character, so that numbers use the game's own digit artwork.
//
//   auto* count = SpriteNumber::create(3, 3, "ingame/ea0", "png", hintButton, false);
//   count->setNum(12);                 // ingame/ea01.png, ingame/ea02.png
//   count->setAlign(SpriteNumber::Right);
//
// The picture of a character is prefix + character + "." + extension. The
// digit sprites go to the holder given at creation (or the SpriteNumber
// itself) with the stored z order and tag 88, centred on the row's line; a
// character without a picture takes no room. A build takes at most
// kMaxCharacters characters; a longer text is cut there. A holder other
// than the SpriteNumber is kept alive by it, so the SpriteNumber itself is
// kept by its owner (a field), not added under that holder.
#pragma once

#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

class SpriteNumber : public lv::Node {
public:
    enum Alignment { Left = 0, Center = 1, Right = 2 };
    static constexpr int kMaxCharacters = 20;
    static constexpr int kDigitTag = 88;

    static SpriteNumber* create(const std::string& text, int zOrder, const std::string& prefix,
                                const std::string& extension, lv::Node* holder, bool fromFrames);
    // A negative number shows as "0".
    static SpriteNumber* create(int number, int zOrder, const std::string& prefix, const std::string& extension,
                                lv::Node* holder, bool fromFrames);
    static SpriteNumber* create(int number, const std::string& prefix, const std::string& extension);
    static SpriteNumber* create(const std::string& text, const std::string& prefix, const std::string& extension);
    ~SpriteNumber() override;

    void setNum(int number);
    void setNum(const std::string& text);
    void setNum(int number, int zOrder);
    // Rebuilds with the old z order; the new one applies from the next build.
    void setNum(const std::string& text, int zOrder);
    // The text's leading decimal integer (0 when it has none), kept within
    // the range of int.
    int getNum() const;
    const std::string& getText() const { return text_; }
    void setAlign(Alignment alignment);

    // Each digit runs its own clone of action; action itself is not run.
    void runActionNum(lv::Action* action);
    void setColorNum(const lv::Color3B& color);
    void setVisibleNum(bool visible);
    void setOpacityNum(uint8_t opacity);

    // The row's width times the node's scale.
    int getNumWidth() const;
    // The rectangle covering every digit, in the holder's space; zero when
    // there are none.
    lv::Rect getBoundingBox() const;
    const std::vector<lv::RefPtr<lv::Sprite>>& getDigits() const { return digits_; }

    // The decimal text of a number as shown: negatives as "0".
    static std::string format(int number);

private:
    SpriteNumber() = default;
    bool initWith(const std::string& text, int zOrder, const std::string& prefix, const std::string& extension,
                  lv::Node* holder, bool fromFrames);
    void build();
    lv::Node* holder() const { return holder_ ? holder_ : const_cast<SpriteNumber*>(this); }

    std::vector<lv::RefPtr<lv::Sprite>> digits_;
    // Another node that shows the digits, or nullptr for the SpriteNumber
    // itself (which must not retain itself).
    lv::RefPtr<lv::Node> holderRef_;
    lv::Node* holder_ = nullptr;
    std::string text_;
    std::string prefix_;
    std::string extension_;
    int zOrder_ = 0;
    Alignment alignment_ = Center;
    bool fromFrames_ = false;
    int width_ = 0;
};
