#include "desktop/platform/PlatformOverlayLeaderboardPage.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "desktop/platform/PlatformOverlayKit.h"
#include "engine/Files.h"
#include "engine/Sprite.h"

namespace {

using Kind = PlatformOverlayLeaderboardPage::Board::Kind;
constexpr float kRowWidth = 420, kRowHeight = 40, kRowStep = 44;
constexpr int kMaxStage = 1000;

const char* tabKey(Kind k) {
    switch (k) {
    case Kind::TimeAttack: return "OV_BOARD_TIME";
    case Kind::DarkPoints: return "OV_BOARD_DARK";
    case Kind::RaceWins: return "OV_BOARD_WINS";
    case Kind::Stage: return "OV_BOARD_STAGES";
    }
    return "";
}

std::string flagPicture(const std::string& country) {
    std::string named = "flag/" + country + ".png";
    if (country.size() == 2 && lv::Files::instance().exists(named)) return named;
    return "flag/none.png";
}

}  // namespace

PlatformOverlayLeaderboardPage::PlatformOverlayLeaderboardPage(std::function<std::string()> player, Source source)
    : playerSource_(std::move(player)), source_(std::move(source)) {
    if (source_.load) source_.load(board_);
    refresh();
}

bool PlatformOverlayLeaderboardPage::refresh() {
    std::string player = playerSource_ ? playerSource_() : "";
    View view = source_.view ? source_.view(board_) : View{};
    if (player == player_ && view == view_) return false;
    player_ = std::move(player);
    view_ = std::move(view);
    return true;
}

void PlatformOverlayLeaderboardPage::choose(const Board& board) {
    Board b = board;
    b.stage = std::clamp(b.stage, 1, kMaxStage);
    if (b == board_) return;
    board_ = b;
    if (source_.load) source_.load(board_);
    refresh();
    changed();
}

std::string PlatformOverlayLeaderboardPage::formatValue(const Board& board, long value) {
    if (!board.isTime()) return std::to_string(value);
    if (value < 0) value = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld.%02ld", value / 60000, value / 1000 % 60, value % 1000 / 10);
    return buffer;
}

void PlatformOverlayLeaderboardPage::addRow(Build& b, const Row& row, float y) {
    lv::Node* plate = OverlayKit::plate({kRowWidth, kRowHeight}, row.me);
    plate->setPosition(240, y);
    b.list->addChild(plate);
    if (row.rank >= 1 && row.rank <= 3) {
        auto* medal = lv::Sprite::create("platform/medal_" + std::to_string(row.rank) + ".png");
        medal->setScale(0.78f);
        medal->setPosition(62, y);
        b.list->addChild(medal, 1);
    }
    lv::Node* rank =
        OverlayKit::text(row.rank > 0 ? std::to_string(row.rank) : "-", row.rank <= 3 ? 16 : 17,
                         row.rank >= 1 && row.rank <= 3 ? OverlayKit::kInk : OverlayKit::kBrown, 60, false);
    rank->setPosition(62, y);
    b.list->addChild(rank, 2);
    auto* flag = lv::Sprite::create(flagPicture(row.country));
    if (flag->getContentSize().width > 0) flag->setScale(24 / flag->getContentSize().height);
    flag->setPosition(108, y);
    b.list->addChild(flag, 1);
    lv::Node* name = OverlayKit::text(row.name, 18, row.me ? OverlayKit::kOrange : OverlayKit::kInk, 200, row.me);
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(130, y);
    b.list->addChild(name, 1);
    lv::Node* value = OverlayKit::text(formatValue(board_, row.value), 18, OverlayKit::kInk, 110, false);
    value->setAnchorPoint({1, 0.5f});
    value->setPosition(438, y);
    b.list->addChild(value, 1);
    b.addInList("row:" + std::to_string(row.rank) + (row.me ? ":me" : ""), plate, {});
}

void PlatformOverlayLeaderboardPage::build(Build& b) {
    float y = addFrame(b, OverlayKit::tr("OV_LEADERBOARDS"), player_) - 34;
    const Kind kinds[] = {Kind::TimeAttack, Kind::DarkPoints, Kind::RaceWins, Kind::Stage};
    for (int i = 0; i < 4; ++i) {
        const bool on = board_.kind == kinds[i];
        lv::Node* tab = OverlayKit::button(OverlayKit::tr(tabKey(kinds[i])), on ? "gold" : "wood", 104, 16);
        tab->setPosition(84 + 104 * i, y);
        b.root->addChild(tab);
        const Board target{kinds[i], board_.stage};
        b.add("tab:" + std::to_string(i), tab, [this, target] { choose(target); });
    }
    y -= 60;
    if (board_.kind == Kind::Stage) {
        const int steps[] = {-10, -1, 1, 10};
        const float xs[] = {62, 124, 356, 418};
        for (int i = 0; i < 4; ++i) {
            const std::string word = (steps[i] > 0 ? "+" : "") + std::to_string(steps[i]);
            lv::Node* step = OverlayKit::button(word, "wood", 60, 18);
            step->setPosition(xs[i], y);
            b.root->addChild(step);
            Board target = board_;
            target.stage += steps[i];
            b.add("stage:" + word, step, [this, target] { choose(target); });
        }
        lv::Node* which =
            OverlayKit::text(OverlayKit::fill(OverlayKit::tr("OV_BOARD_STAGE"), {{"n", std::to_string(board_.stage)}}),
                             22, OverlayKit::kCream, 160);
        which->setPosition(240, y + 2);
        b.root->addChild(which);
        y -= 50;
    }

    std::string status;
    using State = View::State;
    switch (view_.state) {
    case State::Local: status = OverlayKit::tr("OV_BOARD_LOCAL"); break;
    case State::Loading: status = OverlayKit::tr("OV_LOADING"); break;
    case State::Offline: status = OverlayKit::tr("OV_OFFLINE"); break;
    case State::Ready:
        status = view_.myRank > 0
                     ? OverlayKit::fill(OverlayKit::tr("OV_YOUR_RANK"), {{"rank", std::to_string(view_.myRank)},
                                                                         {"players", std::to_string(view_.players)}})
                     : OverlayKit::tr("OV_NO_RANK");
        break;
    }
    lv::Node* line =
        OverlayKit::text(status, 17, view_.state == State::Offline ? OverlayKit::kRed : OverlayKit::kBrown, 410, false);
    line->setPosition(240, y + 8);
    b.root->addChild(line);

    const bool ghost = view_.ghost && view_.state == State::Ready && source_.raceBest;
    const float bottom = ghost ? 112 : 46;
    if (ghost) {
        lv::Node* race = OverlayKit::button(OverlayKit::tr("OV_RACE_BEST"), "orange", 320, 22);
        race->setPosition(240, 76);
        b.root->addChild(race);
        const Board target = board_;
        b.add("race-best", race, [this, target] {
            std::function<void(const Board&)> start = source_.raceBest;
            start(target);
        });
    }
    b.listArea = {24, bottom, 432, y - 16 - bottom};

    float rowY = -kRowHeight / 2 - 4;
    auto list = [&](const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            addRow(b, r, rowY);
            rowY -= kRowStep;
        }
    };
    if (view_.state == State::Local || view_.state == State::Offline) {
        if (view_.state == State::Offline) {
            auto* cloud = lv::Sprite::create("platform/offline.png");
            cloud->setPosition(240, rowY - 30);
            b.list->addChild(cloud);
            rowY -= 110;
        }
        if (view_.hasMyBest) {
            Row me;
            me.name = player_;
            me.value = view_.myBest;
            me.me = true;
            list({me});
        } else {
            lv::Node* none = OverlayKit::text(OverlayKit::tr("OV_NO_SCORES"), 18, OverlayKit::kBrown, 400, false);
            none->setPosition(240, rowY + 6);
            b.list->addChild(none);
            rowY -= kRowStep;
        }
    } else if (view_.state == State::Ready) {
        list(view_.top);
        if (!view_.around.empty()) {
            lv::Node* gap = OverlayKit::text(OverlayKit::tr("OV_AROUND_YOU"), 16, OverlayKit::kBrown, 400, false);
            gap->setPosition(240, rowY + 8);
            b.list->addChild(gap);
            rowY -= 32;
            list(view_.around);
        }
        if (view_.top.empty() && view_.around.empty()) {
            lv::Node* none = OverlayKit::text(OverlayKit::tr("OV_NO_SCORES"), 18, OverlayKit::kBrown, 400, false);
            none->setPosition(240, rowY + 6);
            b.list->addChild(none);
            rowY -= kRowStep;
        }
    }
    b.listHeight = -rowY - kRowStep + kRowHeight / 2 + 8;
}
