#include "game/ui/SpriteNumber.h"

#include <climits>

#include "engine/SpriteFrame.h"

SpriteNumber* SpriteNumber::create(const std::string& text, int zOrder, const std::string& prefix,
                                   const std::string& extension, lv::Node* holder, bool fromFrames) {
    auto* n = new SpriteNumber();
    if (n->initWith(text, zOrder, prefix, extension, holder, fromFrames)) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

SpriteNumber* SpriteNumber::create(int number, int zOrder, const std::string& prefix, const std::string& extension,
                                   lv::Node* holder, bool fromFrames) {
    return create(format(number), zOrder, prefix, extension, holder, fromFrames);
}

SpriteNumber* SpriteNumber::create(int number, const std::string& prefix, const std::string& extension) {
    return create(format(number), 0, prefix, extension, nullptr, false);
}

SpriteNumber* SpriteNumber::create(const std::string& text, const std::string& prefix, const std::string& extension) {
    return create(text, 0, prefix, extension, nullptr, false);
}

SpriteNumber::~SpriteNumber() {
    // Digits shown by another node stay there; our own go with us.
    digits_.clear();
}

bool SpriteNumber::initWith(const std::string& text, int zOrder, const std::string& prefix,
                            const std::string& extension, lv::Node* holder, bool fromFrames) {
    if (!lv::Node::init()) return false;
    if (holder && holder != this) {
        holderRef_.reset(holder);
        holder_ = holder;
    }
    text_ = text;
    zOrder_ = zOrder;
    prefix_ = prefix;
    extension_ = extension;
    fromFrames_ = fromFrames;
    build();
    return true;
}

std::string SpriteNumber::format(int number) { return std::to_string(number < 0 ? 0 : number); }

void SpriteNumber::build() {
    lv::Node* h = holder();
    for (auto& d : digits_) h->removeChild(d.get(), false);
    digits_.clear();

    const std::size_t count = text_.size() < std::size_t(kMaxCharacters) ? text_.size() : kMaxCharacters;
    std::vector<lv::Sprite*> made;
    int width = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = prefix_;
        name += text_[i];
        name += '.';
        name += extension_;
        lv::Sprite* s = nullptr;
        if (fromFrames_) {
            lv::SpriteFrame* frame = lv::SpriteFrame::create(name);
            if (frame && frame->getTexture()) s = lv::Sprite::createWithFrame(frame);
        } else {
            s = lv::Sprite::create(name);
        }
        if (!s || !s->getTexture()) continue;
        width = int(float(width) + s->getContentSize().width);
        made.push_back(s);
    }
    width_ = width;

    float x0 = 0;
    if (alignment_ == Center)
        x0 = -float(width) / 2;
    else if (alignment_ == Right)
        x0 = -float(width);
    int before = 0;
    for (lv::Sprite* s : made) {
        const int w = int(s->getContentSize().width);
        s->setPosition(x0 + float(before) + float(w) / 2, 0);
        before += w;
        h->addChild(s, zOrder_, kDigitTag);
        digits_.emplace_back(s);
    }
}

void SpriteNumber::setNum(int number) { setNum(format(number)); }

void SpriteNumber::setNum(const std::string& text) {
    text_ = text;
    build();
}

void SpriteNumber::setNum(int number, int zOrder) {
    // Stored before the rebuild, so the new sprites already get it.
    zOrder_ = zOrder;
    setNum(number);
}

void SpriteNumber::setNum(const std::string& text, int zOrder) {
    setNum(text);
    zOrder_ = zOrder;
}

int SpriteNumber::getNum() const {
    std::size_t i = 0;
    bool negative = false;
    if (i < text_.size() && (text_[i] == '-' || text_[i] == '+')) {
        negative = text_[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; ++i) {
        value = value * 10 + (text_[i] - '0');
        // Held at one past INT_MAX, so a long run of digits cannot overflow value, and -2147483648
        // still keeps its full size until the sign is applied.
        if (value > (long long)INT_MAX + 1) {
            value = (long long)INT_MAX + 1;
        }
    }
    if (negative) return value > INT_MAX ? INT_MIN : -int(value);
    return value > INT_MAX ? INT_MAX : int(value);
}

void SpriteNumber::setAlign(Alignment alignment) {
    alignment_ = alignment;
    build();
}

void SpriteNumber::runActionNum(lv::Action* action) {
    if (!action) return;
    for (auto& d : digits_) d->runAction(action->clone());
}

// Only the sprites now in digits_ change and the colour is not stored, so it has to be set again
// after setNum or setAlign, which make new sprites.
void SpriteNumber::setColorNum(const lv::Color3B& color) {
    for (auto& d : digits_) d->setColor(color);
}

void SpriteNumber::setVisibleNum(bool visible) {
    for (auto& d : digits_) d->setVisible(visible);
}

void SpriteNumber::setOpacityNum(uint8_t opacity) {
    for (auto& d : digits_) d->setOpacity(opacity);
}

int SpriteNumber::getNumWidth() const { return int(float(width_) * getScale()); }

lv::Rect SpriteNumber::getBoundingBox() const {
    lv::Rect r;
    for (const auto& d : digits_) {
        const lv::Rect b = d->getBoundingBox();
        // The first box is taken whole; growing from the empty rectangle would pull the origin
        // into the result.
        if (r.isZero()) r = b;
        if (b.minX() < r.minX()) {
            // The width grows before the origin moves, because minX() depends on the origin. With
            // r from 10 to 30 and b starting at 4, the width becomes 26 and the origin 4, so the
            // right edge stays at 30.
            r.size.width += r.minX() - b.minX();
            r.origin.x = b.minX();
        }
        if (b.minY() < r.minY()) {
            r.size.height += r.minY() - b.minY();
            r.origin.y = b.minY();
        }
        if (b.maxX() > r.maxX()) r.size.width = b.maxX() - r.minX();
        if (b.maxY() > r.maxY()) r.size.height = b.maxY() - r.minY();
    }
    return r;
}
