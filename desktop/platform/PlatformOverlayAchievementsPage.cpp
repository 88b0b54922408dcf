#include "desktop/platform/PlatformOverlayAchievementsPage.h"

#include <utility>

#include "desktop/platform/PlatformOverlayKit.h"
#include "engine/Sprite.h"

namespace {

using Q = AchievementQuantity;
constexpr float kRowWidth = 420, kRowHeight = 76, kRowStep = 84;

}  // namespace

PlatformOverlayAchievementsPage::PlatformOverlayAchievementsPage(std::function<std::string()> player,
                                                                 std::function<std::vector<Entry>()> entries)
    : playerSource_(std::move(player)), entriesSource_(std::move(entries)) {
    refresh();
}

bool PlatformOverlayAchievementsPage::refresh() {
    std::string player = playerSource_ ? playerSource_() : "";
    std::vector<Entry> entries = entriesSource_ ? entriesSource_() : std::vector<Entry>{};
    if (player == player_ && entries == entries_) return false;
    player_ = std::move(player);
    entries_ = std::move(entries);
    return true;
}

std::string PlatformOverlayAchievementsPage::firstFocus() const {
    return entries_.empty() ? "" : "achievement:" + std::to_string(entries_.front().code);
}

std::string PlatformOverlayAchievementsPage::title(const Achievement& a) {
    const std::string n = std::to_string(a.threshold);
    switch (a.quantity) {
    case Q::ClearLevel: return OverlayKit::fill(OverlayKit::tr("OV_ACHI_STAGE"), {{"n", n}});
    case Q::TotalStars: return OverlayKit::fill(OverlayKit::tr("OV_ACHI_STARS"), {{"n", n}});
    case Q::Wins:
    case Q::WinProgress:
        return a.threshold == 1 ? OverlayKit::tr("OV_ACHI_WIN_ONE")
                                : OverlayKit::fill(OverlayKit::tr("OV_ACHI_WINS"), {{"n", n}});
    case Q::ClearLevelDarkMode: return OverlayKit::fill(OverlayKit::tr("OV_ACHI_DARK"), {{"n", n}});
    case Q::PerfectCount:
        return a.threshold == 1 ? OverlayKit::tr("OV_ACHI_PERFECT_ONE")
                                : OverlayKit::fill(OverlayKit::tr("OV_ACHI_PERFECTS"), {{"n", n}});
    }
    return "";
}

std::string PlatformOverlayAchievementsPage::progressLine(const Achievement& a, int progress) {
    const char* key = "OV_PROGRESS_STAGES";
    switch (a.quantity) {
    case Q::ClearLevel: key = "OV_PROGRESS_STAGES"; break;
    case Q::TotalStars: key = "OV_PROGRESS_STARS"; break;
    case Q::Wins:
    case Q::WinProgress: key = "OV_PROGRESS_WINS"; break;
    case Q::ClearLevelDarkMode: key = "OV_PROGRESS_DARK"; break;
    case Q::PerfectCount: key = "OV_PROGRESS_PERFECT"; break;
    }
    const int shown = progress < 0 ? 0 : progress > a.threshold ? a.threshold : progress;
    return OverlayKit::fill(OverlayKit::tr(key),
                            {{"n", std::to_string(shown)}, {"total", std::to_string(a.threshold)}});
}

std::string PlatformOverlayAchievementsPage::picture(const Achievement& a, bool unlocked) {
    const char* family = "stage";
    switch (a.quantity) {
    case Q::ClearLevel: family = "stage"; break;
    case Q::TotalStars: family = "star"; break;
    case Q::Wins:
    case Q::WinProgress: family = "win"; break;
    case Q::ClearLevelDarkMode: family = "dark"; break;
    case Q::PerfectCount: family = "perfect"; break;
    }
    return std::string("platform/achi_") + family + (unlocked ? ".png" : "_locked.png");
}

void PlatformOverlayAchievementsPage::build(Build& b) {
    const float top = addFrame(b, OverlayKit::tr("OV_ACHIEVEMENTS"), player_);
    int unlocked = 0;
    for (const Entry& e : entries_) unlocked += e.unlocked;
    lv::Node* summary = OverlayKit::text(
        OverlayKit::fill(OverlayKit::tr("OV_UNLOCKED_COUNT"),
                         {{"n", std::to_string(unlocked)}, {"total", std::to_string(entries_.size())}}),
        17, OverlayKit::kBrown, 380, false);
    summary->setPosition(240, top - 6);
    b.root->addChild(summary);

    b.listArea = {24, 46, 432, top - 30 - 46};
    float y = -kRowHeight / 2 - 4;
    for (const Entry& e : entries_) {
        const Achievement* a = achievementByCode(e.code);
        if (!a) continue;
        lv::Node* row = OverlayKit::plate({kRowWidth, kRowHeight}, e.unlocked);
        row->setPosition(240, y);
        b.list->addChild(row);
        auto* medal = lv::Sprite::create(picture(*a, e.unlocked));
        medal->setScale(0.86f);
        medal->setPosition(62, y + 2);
        b.list->addChild(medal, 1);
        if (!e.unlocked) {
            auto* lock = lv::Sprite::create("mainmenu/lock.png");
            lock->setScale(0.42f);
            lock->setPosition(82, y - 20);
            b.list->addChild(lock, 2);
        }
        lv::Node* name =
            OverlayKit::text(title(*a), 20, e.unlocked ? OverlayKit::kInk : OverlayKit::kBrown, 320, false);
        name->setAnchorPoint({0, 0.5f});
        name->setPosition(106, y + 15);
        b.list->addChild(name, 1);
        if (e.unlocked) {
            auto* check = lv::Sprite::create("popup/check.png");
            check->setScale(0.8f);
            check->setPosition(420, y);
            b.list->addChild(check, 1);
            const std::string day = e.unlockedAt.substr(0, 10);
            lv::Node* when = OverlayKit::text(OverlayKit::fill(OverlayKit::tr("OV_UNLOCKED_ON"), {{"date", day}}), 15,
                                              OverlayKit::kGreen, 280, false);
            when->setAnchorPoint({0, 0.5f});
            when->setPosition(106, y - 16);
            b.list->addChild(when, 1);
        } else {
            lv::Node* bar =
                OverlayKit::progressBar(150, a->threshold > 0 ? static_cast<float>(e.progress) / a->threshold : 0);
            bar->setPosition(106 + 75, y - 16);
            b.list->addChild(bar, 1);
            lv::Node* line = OverlayKit::text(progressLine(*a, e.progress), 15, OverlayKit::kBrown, 150, false);
            line->setAnchorPoint({0, 0.5f});
            line->setPosition(268, y - 16);
            b.list->addChild(line, 1);
        }
        b.addInList("achievement:" + std::to_string(e.code), row, {});
        y -= kRowStep;
    }
    b.listHeight = -y - kRowStep + kRowHeight / 2 + 8;
}
