// The tour's pictures drawn the quick way (frames that change nothing are
// not drawn, the board and the darkness are shown from their caches, the
// hint's route is its own batch) are the pictures drawn in full, every frame
// drawn and nothing reused (LUMIVALE_DRAW_EVERYTHING=1). The two tours run
// as the tests `tour` and `tour_drawn_in_full` before this one.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Screens that two runs do not show alike: time attack draws its maze from
// the clock's second, a race is two games paced by the clock, and the
// cross-promotion screen shows the catalogue in a random order.
const std::set<std::string> kUnlikeEachRun = {
    "time-attack", "time-attack-record", "race-invite", "race-joined", "race-waiting",
    "race-host",   "race-joiner",        "race-won",    "race-lost",   "cross-promotion",
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool load(const fs::path& file, Picture& out) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return false;
    out.width = s->w;
    out.height = s->h;
    out.rgba.resize(size_t(s->w) * s->h * 4);
    for (int y = 0; y < s->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(s->pixels) + y * s->pitch, size_t(s->w) * 4,
                    out.rgba.data() + size_t(y) * s->w * 4);
    SDL_FreeSurface(s);
    return true;
}

TEST(TourPictures, TheQuickWayDrawsWhatDrawingEverythingDraws) {
    const fs::path quick = LV_TOUR_QUICK, full = LV_TOUR_FULL;
    if (!fs::is_directory(quick) || !fs::is_directory(full)) GTEST_SKIP() << "no tour pictures to compare";
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(quick)) {
        const fs::path file = entry.path();
        const std::string name = file.stem().string();
        if (file.extension() != ".png" || name == "contact-sheet" || kUnlikeEachRun.count(name)) continue;
        SCOPED_TRACE(name);
        Picture a, b;
        ASSERT_TRUE(load(file, a)) << file;
        ASSERT_TRUE(load(full / file.filename(), b)) << "not in the tour drawn in full";
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        // The cached board is laid over the screen as it was drawn (opaque,
        // pixel for pixel): the same pixels, no tolerance.
        long differing = 0;
        int worst = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4) {
            int d = 0;
            for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(a.rgba[i + c] - b.rgba[i + c]));
            worst = std::max(worst, d);
            differing += d > 0;
        }
        EXPECT_EQ(worst, 0) << differing << " pixels differ";
        ++compared;
    }
    EXPECT_GE(compared, 30) << "the tour's screens";
}

}  // namespace
