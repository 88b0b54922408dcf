#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/maze/LevelCheck.h"
#include "game/maze/Maze.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = LUMIVALE_LEVELS_TOOL;
const std::string kLevelData = LUMIVALE_LEVELDATA_DIR;

struct Output {
    std::vector<std::string> lines;
    int status = -1;
};

// With errors, the lines are what the tool said on stderr instead.
Output runTool(const std::string& arguments, bool errors = false) {
    Output out;
    std::string command = "'" + kTool + "' " + arguments + (errors ? " 2>&1 >/dev/null" : " 2>/dev/null");
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, n);
    }
    int status = pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        out.lines.push_back(line);
    }
    return out;
}

std::string level(int n) { return "'" + kLevelData + "/" + levelFileName(n) + "' --level " + std::to_string(n); }

std::unique_ptr<Maze> routed(int n) {
    auto maze = std::make_unique<Maze>();
    maze->setLevel(n);
    maze->initMaze();
    maze->readMapfile(*readWholeFile(kLevelData + "/" + levelFileName(n)));
    maze->resetRoute();
    maze->searchRoot();
    return maze;
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "level_tool_test_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

TEST(LevelTool, RouteListsEachCellWithItsStep) {
    Output out = runTool("route " + level(250));
    ASSERT_EQ(out.status, 0);
    auto maze = routed(250);
    ASSERT_EQ(int(out.lines.size()), maze->routeLength);
    for (int k = 0; k < maze->routeLength; ++k) {
        const MazeCell& r = maze->routeStack.at(k);
        EXPECT_EQ(out.lines[size_t(k)],
                  std::to_string(r.cellX) + " " + std::to_string(r.cellY) + " " + std::to_string(r.routeStep));
    }
}

TEST(LevelTool, RunListsTheCorridorAndTheFinalFacing) {
    // The tutorial's fourth move: right from (0, 2) round the corner at (3, 2).
    Output out = runTool("run " + level(1) + " --from 0 2 --dir 4");
    ASSERT_EQ(out.status, 0);
    EXPECT_EQ(out.lines, (std::vector<std::string>{"1 2 4", "2 2 4", "3 2 4", "end 1"}));

    Output blocked = runTool("run " + level(1) + " --from 0 2 --dir 2");
    EXPECT_EQ(blocked.lines, (std::vector<std::string>{"end 0"}));
}

TEST(LevelTool, JunctionsGivesTheCountsOfTheMoveLimit) {
    Output out = runTool("junctions " + level(640));
    ASSERT_EQ(out.status, 0);
    auto maze = routed(640);
    maze->searchJunction();
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0], "junctions " + std::to_string(maze->junctionCount) + " minimal " +
                                std::to_string(maze->minimalMoves) + " limit " + std::to_string(maze->moveLimit));
}

TEST(LevelTool, ShowDrawsTheGridWithGatesAndRoute) {
    Output out = runTool("show " + level(120));
    ASSERT_EQ(out.status, 0);
    ASSERT_EQ(out.lines.size(), size_t(2 * 29 + 1));
    std::string all;
    for (const std::string& line : out.lines) {
        EXPECT_EQ(line.size(), size_t(2 * 22 + 1));
        all += line;
    }
    EXPECT_EQ(std::count(all.begin(), all.end(), 'S'), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), 'F'), 1);
    auto maze = routed(120);
    long marks =
        std::count_if(all.begin(), all.end(), [](char c) { return std::string("^<v>").find(c) != std::string::npos; });
    EXPECT_EQ(marks, maze->routeLength - 2);
}

TEST(LevelTool, GenerateWithASeedIsReproducible) {
    TempFolder first;
    TempFolder second;
    Output a = runTool("generate --level 300 --count 3 --out '" + first.str() + "' --seed 12345");
    Output b = runTool("generate --level 300 --count 3 --out '" + second.str() + "' --seed 12345");
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(a.lines.size(), 3u);
    EXPECT_EQ(fs::path(a.lines[2]).filename(), "level003.dat");
    for (int n = 1; n <= 3; ++n) {
        auto x = readWholeFile(first.str() + "/" + levelFileName(n));
        auto y = readWholeFile(second.str() + "/" + levelFileName(n));
        ASSERT_TRUE(x && y);
        EXPECT_EQ(x->size(), 30u * 40u);
        EXPECT_EQ(*x, *y);
    }
    // A second run into the same folder takes the next free numbers.
    Output again = runTool("generate --level 300 --count 1 --out '" + first.str() + "'");
    ASSERT_EQ(again.lines.size(), 1u);
    EXPECT_EQ(fs::path(again.lines[0]).filename(), "level004.dat");
}

TEST(LevelTool, CheckPassesTheShippedSetAndFailsADamagedOne) {
    Output good = runTool("check '" + kLevelData + "'");
    EXPECT_EQ(good.status, 0);
    ASSERT_EQ(good.lines.size(), size_t(kLevelBandCount + 2));
    EXPECT_EQ(good.lines[size_t(kLevelBandCount)],
              "dark stages: 600 checked, every move limit allows the fewest moves");
    EXPECT_EQ(good.lines.back(), "1000 levels read, 0 problems");
    EXPECT_TRUE(std::regex_match(good.lines[0], std::regex(R"(band 1-10: 10 levels, route \d+-\d+ cells, )"
                                                           R"(best play \d+-\d+ moves, slowest [0-9.]+ s, )"
                                                           R"(three stars below 19\.2 s: all three-star)")))
        << good.lines[0];

    TempFolder damaged;
    fs::copy(kLevelData, damaged.str());
    fs::remove(damaged.str() + "/level500.dat");
    fs::resize_file(damaged.str() + "/level002.dat", 100);
    Output bad = runTool("check '" + damaged.str() + "'");
    EXPECT_EQ(bad.status, 1);
    ASSERT_GE(bad.lines.size(), 2u);
    EXPECT_EQ(bad.lines[0], "level002.dat: 100 bytes, the 10x13 band needs 130");
    EXPECT_NE(std::find(bad.lines.begin(), bad.lines.end(), "level500.dat: missing"), bad.lines.end());
}

TEST(LevelTool, AnOptionsValueMayFollowAnEqualsSign) {
    Output spaced = runTool("run " + level(3) + " --from 1 2 --dir 4");
    Output joined = runTool("run --level=3 --dir=4 '" + kLevelData + "/" + levelFileName(3) + "' --from 1 2");
    ASSERT_EQ(spaced.status, 0);
    EXPECT_EQ(joined.status, 0);
    EXPECT_EQ(joined.lines, spaced.lines);
}

TEST(LevelTool, MistakesExitWithAnError) {
    EXPECT_EQ(runTool("route").status, 2);
    EXPECT_EQ(runTool("route " + level(3) + " --bogus").status, 2);
    EXPECT_EQ(runTool("route '" + kLevelData + "/" + levelFileName(3) + "' --level").status, 2);
    EXPECT_EQ(runTool("route /no/such/file --level 3").status, 2);
    EXPECT_EQ(runTool("frobnicate").status, 2);
    EXPECT_EQ(runTool("--help").status, 0);
}

// Numbers and files from the command line are checked, and each mistake is
// said once, with a non-zero exit: a folder once aborted the tool, a FIFO or
// /dev/zero read for ever, and numbers past int wrapped to a valid one.
TEST(LevelTool, BadNumbersAndFilesAreRefusedWithTheReason) {
    TempFolder tmp;
    const std::string dir = "'" + tmp.str() + "'";
    std::ofstream(tmp.str() + "/empty.dat", std::ios::binary).close();
    std::ofstream(tmp.str() + "/big.dat", std::ios::binary) << std::string(2000, '\x0f');
    ASSERT_EQ(mkfifo((tmp.str() + "/fifo.dat").c_str(), 0600), 0);
    fs::create_symlink(tmp.str() + "/loop", tmp.str() + "/loop");
    const std::string longPath = tmp.str() + "/" + std::string(5000, 'n');
    struct Case {
        std::string arguments;
        int status;
        std::string says;  // the start of the one line said
    };
    const std::string level3 = level(3);
    const Case cases[] = {
        {"run " + level3 + " --from -1 0 --dir 1", 2,
         "lumivale-levels: run needs --from X Y, a cell of the 10x13 grid"},
        {"run " + level3 + " --from 0 4294967296 --dir 1", 2, "lumivale-levels: run needs --from X Y"},
        {"run " + level3 + " --from 4294967296 0 --dir 1", 2, "lumivale-levels: run needs --from X Y"},
        {"run " + level3 + " --from 10 0 --dir 1", 2, "lumivale-levels: run needs --from X Y"},
        {"run " + level3 + " --from 0 0 --dir 5", 2, "lumivale-levels: run needs --dir D, 0 to 4"},
        {"run " + level3 + " --from 0 0 --dir -1", 2, "lumivale-levels: run needs --dir D, 0 to 4"},
        {"show '" + kLevelData + "/level003.dat' --level 4294967299", 2, "lumivale-levels: needs FILE --level N"},
        {"route " + dir + " --level 3", 2, "lumivale-levels: cannot read " + tmp.str() + ": not a regular file"},
        {"route /dev/zero --level 3", 2, "lumivale-levels: cannot read /dev/zero: not a regular file"},
        {"route " + dir + "/fifo.dat --level 3", 2,
         "lumivale-levels: cannot read " + tmp.str() + "/fifo.dat: not a regular file"},
        {"route " + dir + "/empty.dat --level 3", 2, "lumivale-levels: " + tmp.str() + "/empty.dat is empty"},
        {"route " + dir + "/big.dat --level 3", 2,
         "lumivale-levels: " + tmp.str() + "/big.dat has 2000 bytes; a level file has at most 1813"},
        {"generate --level 3 --count 4294967297 --out " + dir, 2, "lumivale-levels: generate needs --level N"},
        {"generate --level 3 --count -1 --out " + dir, 2, "lumivale-levels: generate needs --level N"},
        {"generate --level 4294967299 --count 1 --out " + dir, 2, "lumivale-levels: generate needs --level N"},
        {"generate --level 3 --count 1 --seed 99999999999999999999 --out " + dir, 2,
         "lumivale-levels: --seed needs a number"},
        {"generate --level 3 --count 1 --out /proc", 2, "lumivale-levels: cannot write into /proc: "},
        {"check " + dir + "/missing", 2, "lumivale-levels: no folder " + tmp.str() + "/missing"},
        // Paths the file system cannot use are a message, never an abort.
        {"build-set --out " + dir + "/empty.dat", 2,
         "lumivale-levels: cannot make the folder " + tmp.str() + "/empty.dat"},
        {"build-set --out " + dir + "/loop/levels", 2,
         "lumivale-levels: cannot make the folder " + tmp.str() + "/loop/levels"},
        {"check " + dir + "/loop", 2,
         "lumivale-levels: no folder " + tmp.str() + "/loop: Too many levels of symbolic links"},
        {"generate --level 3 --count 1 --out " + dir + "/loop", 2, "lumivale-levels: no folder " + tmp.str() + "/loop"},
        {"check " + longPath, 2, "lumivale-levels: no folder " + longPath + ": File name too long"},
        // Control bytes of what is echoed are written out.
        {"'frob\x1b[2Jnicate'", 2, "lumivale-levels: unknown command frob\\x1b[2Jnicate"},
        {"'frob\nnicate'", 2, "lumivale-levels: unknown command frob\\x0anicate"},
        {"verify '/no\nsuch.lvr'", 1, "lumivale-levels: /no\\x0asuch.lvr: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Output out = runTool(c.arguments, true);
        EXPECT_EQ(out.status, c.status);
        ASSERT_EQ(out.lines.size(), 1u);
        EXPECT_EQ(out.lines[0].rfind(c.says, 0), 0u) << out.lines[0];
    }
    // Nothing was written by the refused generations.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(tmp.str())) {
        files += e.path().filename().string().rfind("level", 0) == 0;
    }
    EXPECT_EQ(files, 0u);
}

}  // namespace
