// Checks the built resource folder against assets/manifest.txt: every name
// resolves to a file the game can read, pictures have the sizes their
// layouts depend on, sounds are Ogg Vorbis, texts carry their keys.

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include "engine/PropertyList.h"
#include "game/ui/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kRes = LV_RES_DIR;

// A file of the resource folder.
std::string resFile(const std::string& name) { return kRes + "/" + name; }

// The picture folder of every language, in names that carry one.
const char* const kFolders[] = {"en", "kr", "jp", "de", "es", "fr", "hi",  "in",
                                "it", "pt", "ru", "th", "tr", "vi", "zhs", "zht"};
// The language codes of the folders lang/<code>/ that hold a language's
// word pictures under the English pictures' names.
const char* const kOtherLanguages[] = {"ko", "ja", "de", "es", "fr", "hi",  "in", "it",
                                       "pt", "ru", "th", "tr", "vi", "zhs", "zht"};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> manifest() {
    std::ifstream in(LV_MANIFEST);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        names.push_back(line);
    }
    return names;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool isPicture(const std::string& name) { return endsWith(name, ".png") || endsWith(name, ".webp"); }

std::string fmt(const char* pattern, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

std::string fmt(const char* pattern, const char* s) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, s);
    return buf;
}

struct Surface {
    explicit Surface(const std::string& name) {
        SDL_Surface* loaded = IMG_Load((kRes + "/" + name).c_str());
        if (loaded) {
            rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Surface() { SDL_FreeSurface(rgba); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    int w() const { return rgba ? rgba->w : 0; }
    int h() const { return rgba ? rgba->h : 0; }
    int alpha(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        return row[x * 4 + 3];
    }
    SDL_Surface* rgba = nullptr;
};

// The text files as written: "[KEY]" then the text up to the next "[", both
// trimmed of ASCII space. The game's reader must give back exactly this.
std::map<std::string, std::string> parseTexts(const std::string& data) {
    auto trim = [](std::string s) {
        const char* ws = " \t\r\n";
        s.erase(0, s.find_first_not_of(ws));
        s.erase(s.find_last_not_of(ws) + 1);
        return s;
    };
    std::map<std::string, std::string> out;
    size_t pos = 0;
    while (true) {
        size_t open = data.find('[', pos);
        if (open == std::string::npos) break;
        size_t close = data.find(']', open);
        if (close == std::string::npos) break;
        size_t next = data.find('[', close);
        if (next == std::string::npos) next = data.size();
        out[trim(data.substr(open + 1, close - open - 1))] = trim(data.substr(close + 1, next - close - 1));
        pos = next;
    }
    return out;
}

TEST(Assets, ManifestListsEveryNameTheGameBuilds) {
    const auto names = manifest();
    const std::set<std::string> listed(names.begin(), names.end());
    EXPECT_EQ(listed.size(), names.size()) << "a name is listed twice";

    std::vector<std::string> expected;
    for (char c = '0'; c <= '9'; ++c) {
        expected.push_back(std::string("ingame/num") + c + ".png");
        expected.push_back(std::string("ingame/bnum") + c + ".png");
        expected.push_back(std::string("ingame/ea0") + c + ".png");
    }
    for (int f = 0; f < 8; ++f) {
        expected.push_back(fmt("ingame/gate_r%03d.png", f));
        expected.push_back(fmt("ingame/gate_b%03d.png", f));
    }
    for (int f = 0; f < 2; ++f) expected.push_back(fmt("ingame/star00%d.png", f));
    for (int f = 0; f < 6; ++f) expected.push_back(fmt("ingame/starlight00%d.png", f));
    for (int f = 0; f < 3; ++f) expected.push_back(fmt("more/button00%d.png", f));
    for (const char* lang : kFolders) {
        for (const char* pattern :
             {"mainmenu/%s/title.png", "mainmenu/%s/mainmenu_stage.png", "mainmenu/%s/mainmenu_time.png",
              "mainmenu/%s/mainmenu_dark.png", "mainmenu/%s/slide_achieve.png", "mainmenu/%s/slide_leader.png",
              "popup/%s/yes.png", "popup/%s/no.png", "popup/%s/ok.png"}) {
            expected.push_back(fmt(pattern, lang));
        }
    }
    for (const char* code :
         {"en", "ko", "ja", "de", "es", "fr", "hi", "in", "it", "pt", "ru", "th", "tr", "vi", "zhs", "zht"}) {
        expected.push_back(fmt("%s.txt", code));
    }
    for (const char* sound :
         {"title", "bgm", "single_stage", "dark_bgm", "dark_stage_bgm", "cursor_move", "ingame_time_alarm",
          "stage_star", "used_item", "hint_item_out", "warning_popup", "intro_multi", "win_and_clear", "button",
          "hint_check", "dark_light_item", "dark_fresh_item"}) {
        expected.push_back(fmt("sound/ogg/%s.ogg", sound));
    }
    // Flags: none, every consent country, and the most populous others.
    for (const char* code : {"none", "at", "be", "bg", "cy", "cz", "de", "dk", "ee", "es", "fi", "fr", "gb", "gr", "hr",
                             "hu",   "ie", "it", "lt", "lu", "lv", "mt", "nl", "pl", "pt", "ro", "se", "si", "sk", "is",
                             "li",   "no", "cn", "in", "us", "id", "pk", "ng", "br", "bd", "ru", "mx", "jp", "et", "ph",
                             "eg",   "cd", "vn", "ir", "tr", "th", "tz", "za", "ke", "mm", "co", "kr"}) {
        expected.push_back(fmt("flag/%s.png", code));
    }
    for (const char* name : {"white.png", "mask.png", "dark_square.png", "agree/agree_k.xml", "res/etc/more_480.webp",
                             "res/gdpr/board.webp", "more/CI_quintar480x800.png"}) {
        expected.push_back(name);
    }
    for (const auto& name : expected) EXPECT_TRUE(listed.count(name)) << name << " is not on the manifest";
}

// Every resource name written in the game's code, outside comments, is on
// the manifest; a name with printf conversions ("ingame/num%c.png") must
// match at least one manifest entry.
TEST(Assets, TheGameLoadsOnlyNamesOnTheManifest) {
    const auto names = manifest();
    const std::set<std::string> listed(names.begin(), names.end());
    // Fonts are the system's, found by fontconfig: a font name is no resource.
    const std::regex literal(R"re("([A-Za-z0-9_./%-]+\.(png|webp|ogg|txt|xml))")re");
    const std::regex conversion(R"re(%[-0-9.]*l*[cdsux])re");
    const std::regex special(R"re([.^$|()\[\]{}*+?\\])re");
    auto escape = [&](const std::string& text) { return std::regex_replace(text, special, R"re(\$&)re"); };
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(LV_GAME_SOURCE_DIR)) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            const auto comment = line.find("//");
            if (comment != std::string::npos) line.erase(comment);
            for (std::sregex_iterator m(line.begin(), line.end(), literal), end; m != end; ++m) {
                const std::string name = (*m)[1];
                const std::string where = entry.path().string() + ":" + std::to_string(lineNo);
                ++checked;
                if (name.find('%') == std::string::npos) {
                    EXPECT_TRUE(listed.count(name)) << name << " (" << where << ") is not on the manifest";
                    continue;
                }
                // The text around the conversions stands as it is; each conversion
                // stands for some characters.
                std::string pattern;
                size_t from = 0;
                for (std::sregex_iterator c(name.begin(), name.end(), conversion), cend; c != cend; ++c) {
                    pattern += escape(name.substr(from, size_t(c->position()) - from)) + ".+";
                    from = size_t(c->position() + c->length());
                }
                pattern += escape(name.substr(from));
                const std::regex re(pattern);
                const bool matches = std::any_of(names.begin(), names.end(),
                                                 [&](const std::string& n) { return std::regex_match(n, re); });
                EXPECT_TRUE(matches) << name << " (" << where << ") matches nothing on the manifest";
            }
        }
    }
    EXPECT_GT(checked, 0) << "no resource names found under " << LV_GAME_SOURCE_DIR;
}

TEST(Assets, EveryManifestNameIsANonEmptyBuiltFile) {
    const auto names = manifest();
    ASSERT_GT(names.size(), 250u);
    for (const auto& name : names) {
        std::ifstream in(resFile(name), std::ios::binary | std::ios::ate);
        ASSERT_TRUE(in.good()) << name << " is missing from " << kRes;
        EXPECT_GT(static_cast<long>(in.tellg()), 0) << name << " is empty";
    }
}

TEST(Assets, EveryPictureDecodesWithTheGamesImageLoader) {
    for (const auto& name : manifest()) {
        if (!isPicture(name)) continue;
        Surface s(name);
        EXPECT_TRUE(s.rgba) << name << ": " << IMG_GetError();
    }
}

TEST(Assets, PicturesHaveTheSizesTheirLayoutsDependOn) {
    struct Size {
        std::string name;
        int minW, maxW, minH, maxH;
    };
    std::vector<Size> sizes = {
        {"white.png", 1, 1, 1, 1},  // wall sprites scale it to their length in units
        {"ingame/ui_time001.png", 270, 270, 4, 40},
        {"more/CI_quintar480x800.png", 480, 480, 800, 800},
        {"mainmenu/popup.png", 48, 48, 48, 48},
        {"ingame/1p_bug.png", 28, 32, 28, 32},
        {"ingame/2p_bug.png", 28, 32, 28, 32},
        {"ingame/background.png", 480, 480, 800, 800},
        {"mainmenu/main_bg.png", 480, 480, 800, 800},
        {"stage/bg.png", 480, 480, 800, 800},
        {"more/board_v.png", 480, 480, 800, 800},
        {"stage/stage_tree.png", 480, 480, 100, 170},
    };
    for (int f = 0; f < 8; ++f) {
        sizes.push_back({fmt("ingame/gate_r%03d.png", f), 39, 39, 39, 39});
        sizes.push_back({fmt("ingame/gate_b%03d.png", f), 39, 39, 39, 39});
    }
    for (int f = 0; f < 2; ++f) sizes.push_back({fmt("ingame/star00%d.png", f), 168, 168, 163, 163});
    for (int f = 0; f < 6; ++f) sizes.push_back({fmt("ingame/starlight00%d.png", f), 168, 168, 163, 163});
    for (int f = 0; f < 3; ++f) sizes.push_back({fmt("more/button00%d.png", f), 66, 66, 96, 96});
    // The overlay's nine-slice sources: their cut rectangles are fixed.
    for (const char* scheme : {"wood", "green", "orange", "cyan", "red", "gold", "grey"})
        sizes.push_back({std::string("platform/button_") + scheme + ".png", 96, 96, 64, 64});
    for (const char* plate : {"platform/row.png", "platform/row_me.png"}) sizes.push_back({plate, 48, 48, 48, 48});
    for (const char* bar : {"platform/bar.png", "platform/bar_fill.png"}) sizes.push_back({bar, 48, 48, 20, 20});
    for (char c = '0'; c <= '9'; ++c) {
        sizes.push_back({std::string("ingame/num") + c + ".png", 15, 25, 15, 40});
        sizes.push_back({std::string("ingame/bnum") + c + ".png", 15, 25, 15, 40});
    }
    for (const auto& want : sizes) {
        Surface s(want.name);
        ASSERT_TRUE(s.rgba) << want.name;
        EXPECT_GE(s.w(), want.minW) << want.name;
        EXPECT_LE(s.w(), want.maxW) << want.name;
        EXPECT_GE(s.h(), want.minH) << want.name;
        EXPECT_LE(s.h(), want.maxH) << want.name;
    }
}

// Every picture that carries words exists in every language, at the size of
// the English one: the layouts that place it do not know the language.
TEST(Assets, EveryWordPictureIsMadeInEveryLanguageAtTheEnglishSize) {
    std::ifstream in(LV_WORD_PICTURES);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    ASSERT_GT(names.size(), 40u) << LV_WORD_PICTURES;
    for (const auto& name : names) {
        Surface english(name);
        ASSERT_TRUE(english.rgba) << name;
        for (const char* code : kOtherLanguages) {
            const std::string local = std::string("lang/") + code + "/" + name;
            Surface own(local);
            ASSERT_TRUE(own.rgba) << local << " is missing";
            EXPECT_EQ(own.w(), english.w()) << local;
            EXPECT_EQ(own.h(), english.h()) << local;
        }
    }
    for (const char* folder : kFolders) {
        Surface title(fmt("mainmenu/%s/title.png", folder)), english("mainmenu/en/title.png");
        EXPECT_EQ(title.w(), english.w()) << folder;
        EXPECT_EQ(title.h(), english.h()) << folder;
    }
}

TEST(Assets, LightShapesFallOffSoftly) {
    Surface mask("mask.png");
    ASSERT_TRUE(mask.rgba);
    const int c = mask.w() / 2;
    const int centre = mask.alpha(c, c);
    const int half = mask.alpha(c + c / 2, c);
    const int rim = mask.alpha(mask.w() - 2, c);
    EXPECT_GT(centre, 230);
    EXPECT_LT(half, centre);
    EXPECT_GT(half, 20) << "the light should fade, not stop";
    EXPECT_LT(rim, half);
    EXPECT_EQ(mask.alpha(0, 0), 0) << "the corners are outside the light";

    Surface square("dark_square.png");
    ASSERT_TRUE(square.rgba);
    const int m = square.w() / 2;
    EXPECT_EQ(square.alpha(m, m), 255);
    const int edge = square.alpha(1, m);
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 160) << "the edges are feathered";
    EXPECT_LT(square.alpha(0, 0), edge);
}

TEST(Assets, SoundsAreOggVorbis) {
    int count = 0;
    for (const auto& name : manifest()) {
        if (!endsWith(name, ".ogg")) continue;
        ++count;
        const std::string data = readFile(resFile(name));
        ASSERT_GT(data.size(), 64u) << name;
        EXPECT_EQ(data.compare(0, 4, "OggS"), 0) << name;
        EXPECT_EQ(data.compare(28, 7, "\x01vorbis"), 0) << name << " is Ogg but not Vorbis";
    }
    EXPECT_EQ(count, 17);
}

// Decodes every sound with the game's audio library, on the dummy driver.
class Sounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed to decode
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(32000, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        ASSERT_EQ(format, AUDIO_S16SYS);
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // The first channel's samples of a decoded file.
    static std::vector<int> samples(const std::string& name) {
        Mix_Chunk* chunk = Mix_LoadWAV((kRes + "/" + name).c_str());
        std::vector<int> out;
        if (!chunk) return out;
        const auto* pcm = reinterpret_cast<const Sint16*>(chunk->abuf);
        const size_t frames = chunk->alen / (2 * channels);
        out.reserve(frames);
        for (size_t i = 0; i < frames; ++i) out.push_back(pcm[i * channels]);
        Mix_FreeChunk(chunk);
        return out;
    }
    static inline int rate = 0;
    static inline int channels = 1;
};

TEST_F(Sounds, MusicLoopsAreHalfAMinuteToAMinuteAndJoinWithoutAClick) {
    for (const char* track : {"title", "bgm", "single_stage", "dark_bgm", "dark_stage_bgm"}) {
        const auto s = samples(fmt("sound/ogg/%s.ogg", track));
        ASSERT_FALSE(s.empty()) << track << ": " << Mix_GetError();
        const double seconds = double(s.size()) / rate;
        EXPECT_GE(seconds, 30.0) << track;
        EXPECT_LE(seconds, 60.0) << track;
        // The step from the last sample back to the first must be no larger than
        // the steps the music itself makes nearly all the time.
        std::vector<int> steps;
        steps.reserve(s.size());
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const int usual = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(s.front() - s.back()), usual) << track << " clicks where it loops";
    }
}

TEST_F(Sounds, EffectsAreShortAndAudible) {
    for (const char* effect :
         {"cursor_move", "ingame_time_alarm", "stage_star", "used_item", "hint_item_out", "warning_popup",
          "intro_multi", "win_and_clear", "button", "hint_check", "dark_light_item", "dark_fresh_item"}) {
        const auto s = samples(fmt("sound/ogg/%s.ogg", effect));
        ASSERT_FALSE(s.empty()) << effect << ": " << Mix_GetError();
        const double seconds = double(s.size()) / rate;
        EXPECT_GE(seconds, 0.03) << effect;
        EXPECT_LE(seconds, 2.0) << effect;
        int peak = 0;
        for (int v : s) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 8000) << effect << " is nearly silent";
    }
}

TEST(Assets, TextFilesDefineTheSameKeys) {
    int count = 0;
    std::set<std::string> english;
    for (const auto& [key, text] : parseTexts(readFile(kRes + "/en.txt"))) english.insert(key);
    for (const auto& name : manifest()) {
        if (!endsWith(name, ".txt")) continue;
        ++count;
        const std::string data = readFile(resFile(name));
        EXPECT_EQ(data.find('\0'), std::string::npos) << name;
        EXPECT_EQ(data.find('\xFD'), std::string::npos) << name << ": 0xFD would end the text early";
        const auto texts = parseTexts(data);
        const auto read = StringUtil::parse(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        ASSERT_EQ(read.size(), texts.size()) << name;
        for (const auto& [key, text] : read) {
            auto it = texts.find(key);
            ASSERT_NE(it, texts.end()) << name << ": the game reads a key " << key << " that is not in the file";
            EXPECT_EQ(text, it->second) << name << " " << key << ": the game's reader changes the text";
        }
        for (const char* key : {"QUIT_GAME", "RETRY", "QUIT_APPLICATION", "INVITED_FRIEND", "REVIEW_RECOMMAND",
                                "DATA_SALVAGED", "DATA_READ_ONLY", "DATA_DISK_FULL", "DATA_NO_FOLDER"}) {
            auto it = texts.find(key);
            ASSERT_NE(it, texts.end()) << name << " lacks " << key;
            EXPECT_FALSE(it->second.empty()) << name << " " << key;
            EXPECT_LT(it->second.size(), StringUtil::kTextRoom)
                << name << " " << key << " overflows the game's text buffer";
        }
        std::set<std::string> keys;
        for (const auto& [key, text] : texts) {
            keys.insert(key);
            EXPECT_FALSE(text.empty()) << name << " " << key;
            EXPECT_LT(text.size(), StringUtil::kTextRoom) << name << " " << key << " overflows the game's text buffer";
        }
        EXPECT_EQ(keys, english) << name << ": every language has the texts of every other";
    }
    EXPECT_EQ(count, 16);
}

TEST(Assets, TermsFileHoldsTheEightyTwoParagraphs) {
    // Read with the game's own property-list reader.
    const lv::PropertyList terms = lv::PropertyList::parse(readFile(kRes + "/agree/agree_k.xml"));
    ASSERT_TRUE(terms.isDictionary());
    EXPECT_EQ(terms.size(), 82u);
    for (int i = 0; i < 62; ++i) EXPECT_FALSE(terms.stringFor(fmt("agree_content_%d", i)).empty()) << i;
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(terms.stringFor(fmt("user_content_%d", i)).empty()) << i;
}

}  // namespace
