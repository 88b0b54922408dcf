#include "desktop/platform/PlatformOverlayKeyboardPage.h"

#include <cctype>
#include <utility>

#include "desktop/platform/PlatformOverlayKit.h"
#include "engine/Sprite.h"

namespace {

constexpr const char* kRows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL-", "ZXCVBNM.'_"};
constexpr float kKeyStep = 42, kRowStep = 54, kFirstRowY = 500, kFirstKeyX = 51;
constexpr size_t kShownChars = 22;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

PlatformOverlayKeyboardPage::PlatformOverlayKeyboardPage(Field field) : field_(std::move(field)) {
    shift_ = field_.text.empty();
}

size_t PlatformOverlayKeyboardPage::length(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += !isContinuation(c);
    return n;
}

std::string PlatformOverlayKeyboardPage::firstFocus() const { return field_.code ? "key:A" : "key:Q"; }

bool PlatformOverlayKeyboardPage::typed(const std::string& text) {
    // One character at a time, so that the length holds and a code sees
    // only its letters and digits.
    size_t i = 0;
    while (i < text.size()) {
        size_t n = 1;
        while (i + n < text.size() && isContinuation(static_cast<unsigned char>(text[i + n]))) ++n;
        std::string ch = text.substr(i, n);
        i += n;
        const unsigned char c = static_cast<unsigned char>(ch[0]);
        if (field_.code) {
            if (ch.size() != 1 ||
                (!std::isalnum(c) && field_.codeSigns.find(static_cast<char>(c)) == std::string::npos))
                continue;
            ch[0] = static_cast<char>(std::toupper(c));
        } else if (ch.size() == 1 && (c < 0x20 || c == 0x7F)) {
            continue;
        }
        if (length(field_.text) >= field_.maxLength) break;
        field_.text += ch;
    }
    error_.clear();
    changed();
    return true;
}

bool PlatformOverlayKeyboardPage::erase() {
    if (field_.text.empty()) return true;
    size_t end = field_.text.size() - 1;
    while (end > 0 && isContinuation(static_cast<unsigned char>(field_.text[end]))) --end;
    field_.text.erase(end);
    error_.clear();
    changed();
    return true;
}

bool PlatformOverlayKeyboardPage::submit() {
    const std::string why = field_.check ? field_.check(field_.text) : "";
    if (!why.empty()) {
        error_ = why;
        changed();
        return true;
    }
    std::function<void(const std::string&)> done = field_.done;
    if (done) done(field_.text);
    return true;
}

void PlatformOverlayKeyboardPage::type(const std::string& key) {
    std::string k = key;
    if (!field_.code && !shift_ && k.size() == 1)
        k[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(k[0])));
    typed(k);
    // A capital for the first letter, then small ones, as a phone's keyboard does.
    if (!field_.code && shift_ && std::isalpha(static_cast<unsigned char>(key[0]))) shift_ = false;
}

void PlatformOverlayKeyboardPage::build(Build& b) {
    addFrame(b, field_.title, "");
    lv::Node* field = OverlayKit::plate({400, 64}, true);
    field->setPosition(240, 640);
    b.root->addChild(field);
    // The caret shows where the next letter goes.
    // A long code shows its end, where the typing goes on.
    std::string shown = field_.text;
    if (length(shown) > kShownChars) {
        size_t cut = shown.size();
        for (size_t n = 0; n < kShownChars && cut > 0;) {
            --cut;
            if (!isContinuation(static_cast<unsigned char>(shown[cut]))) ++n;
        }
        shown = "\u2026" + shown.substr(cut);
    }
    lv::Node* words = OverlayKit::text(shown + "|", 28, OverlayKit::kInk, 370, false);
    words->setPosition(240, 640);
    b.root->addChild(words);
    if (!field_.rule.empty()) {
        lv::Node* rule = OverlayKit::text(field_.rule, 15, OverlayKit::kBrown, 400, false);
        rule->setPosition(240, 594);
        b.root->addChild(rule);
    }
    if (!error_.empty()) {
        lv::Node* why = OverlayKit::text(error_, 16, OverlayKit::kRed, 400, false);
        why->setPosition(240, 566);
        b.root->addChild(why);
    }

    float y = kFirstRowY;
    for (const char* row : kRows) {
        for (size_t i = 0; row[i]; ++i) {
            const char c = row[i];
            const bool letter = std::isalpha(static_cast<unsigned char>(c));
            // A code is letters and digits, and the signs it names.
            if (field_.code && !letter && !std::isdigit(static_cast<unsigned char>(c)) &&
                field_.codeSigns.find(c) == std::string::npos)
                continue;
            std::string shown(1, c);
            if (!field_.code && !shift_ && letter)
                shown[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto* cap = lv::Sprite::create("platform/key.png");
            cap->setPosition(kFirstKeyX + kKeyStep * static_cast<float>(i), y);
            b.root->addChild(cap);
            lv::Node* glyph = OverlayKit::text(shown, 22, OverlayKit::kInk, 34, false);
            glyph->setPosition(cap->getContentSize().width / 2, cap->getContentSize().height / 2 + 2);
            cap->addChild(glyph);
            const std::string key(1, c);
            b.add("key:" + key, cap, [this, key] { type(key); });
        }
        y -= kRowStep;
    }
    // The wide keys: capitals, space and erase for names; erase for codes.
    struct Wide {
        const char* name;
        const char* word;
        float x;
    };
    std::vector<Wide> wide;
    if (!field_.code) {
        wide.push_back({"shift", shift_ ? "ABC" : "abc", 96});
        wide.push_back({"space", " ", 240});
    }
    wide.push_back({"erase", "<", field_.code ? 240.0f : 384.0f});
    for (const Wide& w : wide) {
        auto* cap = lv::Sprite::create("platform/key_wide.png");
        cap->setScale(w.name == std::string("space") ? 1.6f : 1.0f, 1.0f);
        cap->setPosition(w.x, y);
        b.root->addChild(cap);
        const std::string shown = w.name == std::string("erase") ? "\u232B" : w.word;
        lv::Node* glyph = OverlayKit::text(shown, 20, OverlayKit::kInk, 80, false);
        glyph->setPosition(w.x, y + 2);
        b.root->addChild(glyph, 1);
        const std::string which = w.name;
        b.add(which, cap, [this, which] {
            if (which == "shift") {
                shift_ = !shift_;
                changed();
            } else if (which == "space") {
                typed(" ");
            } else {
                erase();
            }
        });
    }

    lv::Node* cancel = OverlayKit::button(OverlayKit::tr("OV_CANCEL"), "red", 180, 22);
    cancel->setPosition(140, 130);
    b.root->addChild(cancel);
    b.add("cancel", cancel, [this] { goBack(); });
    lv::Node* done = OverlayKit::button(OverlayKit::tr("OV_DONE"), "green", 180, 22);
    done->setPosition(340, 130);
    b.root->addChild(done);
    b.add("done", done, [this] { submit(); });
}
