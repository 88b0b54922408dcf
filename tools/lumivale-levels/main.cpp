// lumivale-levels: makes and inspects level files; run with --help.
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/shell/Printable.h"
#include "game/maze/LevelBand.h"
#include "game/maze/LevelCheck.h"
#include "game/maze/LevelSet.h"
#include "game/maze/Maze.h"
#include "game/maze/MazePicture.h"
#include "tools/lumivale-levels/Verify.h"

namespace {

// What CLI11 read off the command line: the command and its FILE or DIR
// (words), and the words given to each option, kept as text so that every
// command checks its own numbers and says what it needs.
struct Args {
    std::vector<std::string> words;
    std::map<std::string, std::vector<std::string>> options;

    std::optional<std::string> option(const std::string& name, int index = 0) const {
        auto it = options.find(name);
        if (it == options.end() || size_t(index) >= it->second.size()) {
            return std::nullopt;
        }
        return it->second[size_t(index)];
    }
    bool has(const std::string& name) const { return options.count(name) != 0; }
};

// Names and values echoed from the command line are printable(): they cannot
// move the cursor, clear the screen or forge a line.
int fail(const std::string& message) {
    std::fprintf(stderr, "lumivale-levels: %s (see --help)\n", printable(message).c_str());
    return 2;
}

// Whether `path` is a folder, with the reason when it is not or cannot be
// told (a loop of links, a name too long, no permission): never an exception.
bool isFolder(const std::string& path, std::string& why) {
    std::error_code ec;
    bool folder = std::filesystem::is_directory(path, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    if (!folder) why = std::filesystem::exists(path, ec) ? "not a folder" : "no such folder";
    return folder;
}

// Replaces `path` with `bytes` whole or not at all: a temporary beside it,
// synced and renamed over it.
bool writeWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& why) {
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    bool ok = done == bytes.size() && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    if (!ok) why = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

// A whole decimal number within low .. high; nothing for anything else
// (no digits, trailing text, or a value the type would wrap).
std::optional<long> number(const std::optional<std::string>& text, long low = INT_MIN, long high = INT_MAX) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text->c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> levelOption(const Args& args) {
    std::optional<long> level = number(args.option("--level"), 1, 1000000);
    if (!level) {
        return std::nullopt;
    }
    return int(*level);
}

// Level files are written one by one under free numbers; far more than any
// designer asks for at once is a mistake.
constexpr long kMaxCount = 100000;

// The maze of FILE (the word after the command) read for --level's band.
std::unique_ptr<Maze> loadMaze(const Args& args, std::string& error) {
    std::optional<int> level = levelOption(args);
    if (args.words.size() < 2 || !level) {
        error = "needs FILE --level N";
        return nullptr;
    }
    std::string why;
    std::optional<std::vector<std::uint8_t>> bytes = readWholeFile(args.words[1], &why);
    if (!bytes) {
        error = "cannot read " + args.words[1] + ": " + why;
        return nullptr;
    }
    if (bytes->empty()) {
        error = args.words[1] + " is empty";
        return nullptr;
    }
    if (bytes->size() > size_t(kMaxCells)) {
        error = args.words[1] + " has " + std::to_string(bytes->size()) + " bytes; a level file has at most " +
                std::to_string(kMaxCells);
        return nullptr;
    }
    auto maze = std::make_unique<Maze>();
    maze->setLevel(*level);
    maze->initMaze();
    maze->readMapfile(*bytes);
    maze->resetRoute();
    maze->searchRoot();
    return maze;
}

int generate(const Args& args) {
    std::optional<int> level = levelOption(args);
    std::optional<long> count = number(args.option("--count"), 1, kMaxCount);
    std::optional<std::string> out = args.option("--out");
    if (!level || !count || !out) {
        return fail("generate needs --level N (1 to 1000000) --count K (1 to " + std::to_string(kMaxCount) +
                    ") --out DIR");
    }
    if (std::string why; !isFolder(*out, why)) {
        return fail("no folder " + *out + ": " + why);
    }
    // Found out before any maze is made, with the reason.
    std::string probe = *out + "/.lumivale-levels-XXXXXX";
    int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        return fail("cannot write into " + *out + ": " + std::strerror(errno));
    }
    ::close(fd);
    ::unlink(probe.c_str());
    Maze::Reseed reseed = &Maze::reseedFromClock;
    if (args.has("--seed")) {
        std::optional<long> seed = number(args.option("--seed"), LONG_MIN, LONG_MAX);
        if (!seed) {
            return fail("--seed needs a number");
        }
        srand48(*seed);
        reseed = nullptr;
    }
    auto maze = std::make_unique<Maze>();
    maze->setLevel(*level);
    const std::string folder = *out;
    auto exists = [&folder](const std::string& name) {
        std::error_code ec;
        // A name that cannot be looked at is taken as used: never written over.
        return std::filesystem::exists(folder + "/" + name, ec) || ec;
    };
    errno = 0;
    std::vector<std::string> written = maze->produceLevelFiles(int(*count), exists, folder, reseed);
    int writeError = errno;
    for (const std::string& path : written) {
        std::printf("%s\n", path.c_str());
    }
    if (written.size() != size_t(*count)) {
        std::fprintf(stderr, "lumivale-levels: wrote %zu of %ld level files into %s: %s\n", written.size(), *count,
                     printable(*out).c_str(), std::strerror(writeError));
        return 1;
    }
    return 0;
}

int show(const Args& args) {
    std::string error;
    std::unique_ptr<Maze> maze = loadMaze(args, error);
    if (!maze) return fail(error);
    for (const std::string& line : drawMazePicture(*maze, true)) {
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int route(const Args& args) {
    std::string error;
    std::unique_ptr<Maze> maze = loadMaze(args, error);
    if (!maze) return fail(error);
    if (!maze->routeFound) {
        std::fprintf(stderr, "lumivale-levels: no route from the start to the finish\n");
        return 1;
    }
    for (int k = 0; k < maze->routeStack.count; ++k) {
        const MazeCell& r = maze->routeStack.at(k);
        std::printf("%d %d %d\n", r.cellX, r.cellY, r.routeStep);
    }
    return 0;
}

int run(const Args& args) {
    std::string error;
    std::unique_ptr<Maze> maze = loadMaze(args, error);
    if (!maze) return fail(error);
    std::optional<long> x = number(args.option("--from", 0), 0, maze->cellsAcross - 1);
    std::optional<long> y = number(args.option("--from", 1), 0, maze->cellsUp - 1);
    std::optional<long> dir = number(args.option("--dir"), 0, 4);
    if (!x || !y) {
        return fail("run needs --from X Y, a cell of the " + std::to_string(maze->cellsAcross) + "x" +
                    std::to_string(maze->cellsUp) + " grid (X 0 to " + std::to_string(maze->cellsAcross - 1) +
                    ", Y 0 to " + std::to_string(maze->cellsUp - 1) + ")");
    }
    if (!dir) {
        return fail("run needs --dir D, 0 to 4 (1 up, 2 left, 3 down, 4 right)");
    }
    int direction = int(*dir);
    maze->findNextJunction(int(*x), int(*y), direction);
    for (int i = 0; i < maze->runLength; ++i) {
        std::printf("%d %d %d\n", maze->runCells.x[i], maze->runCells.y[i], maze->runCells.arrival[i]);
    }
    std::printf("end %d\n", direction);
    return 0;
}

int junctions(const Args& args) {
    std::string error;
    std::unique_ptr<Maze> maze = loadMaze(args, error);
    if (!maze) return fail(error);
    maze->searchJunction();
    std::printf("junctions %d minimal %d limit %d\n", maze->junctionCount, maze->minimalMoves, maze->moveLimit);
    return 0;
}

int check(const Args& args) {
    if (args.words.size() < 2) {
        return fail("check needs DIR");
    }
    if (std::string why; !isFolder(args.words[1], why)) {
        return fail("no folder " + args.words[1] + ": " + why);
    }
    LevelSetReport report = checkLevelSet(folderLevelSource(args.words[1]));
    for (const std::string& line : report.lines()) {
        std::printf("%s\n", line.c_str());
    }
    return report.sound() ? 0 : 1;
}

int buildSet(const Args& args) {
    std::optional<std::string> out = args.option("--out");
    if (!out) {
        return fail("build-set needs --out DIR");
    }
    std::error_code ec;
    std::filesystem::create_directories(*out, ec);
    if (std::string why; ec || !isFolder(*out, why)) {
        return fail("cannot make the folder " + *out + ": " + (ec ? ec.message() : why));
    }
    for (int level = 1; level <= kShippedLevels; ++level) {
        std::optional<ShippedLevel> made = produceShippedLevel(level);
        if (!made) {
            std::fprintf(stderr, "lumivale-levels: no seed makes a sound level %d\n", level);
            return 1;
        }
        std::string path = *out + "/" + levelFileName(level);
        if (std::string why; !writeWhole(path, made->bytes, why)) {
            return fail(std::string("cannot write ").append(path).append(": ").append(why));
        }
        std::printf("%d %ld\n", level, made->seed);
    }
    return 0;
}

int verify(const Args& args) {
    return verifyReplayFile(args.words.size() > 1 ? args.words[1] : "", args.option("--levels").value_or(""));
}

// One option of a command: its name, what --help calls its words, and
// whether it may be left out.
struct CommandOption {
    const char* name;
    const char* words;  // "N", "X Y": CLI11 takes as many words as this names
    bool optional = false;
};

// The commands: CLI11 parses them from this table (--opt value and
// --opt=value alike) and --help is written from it. A new command is a row.
struct Command {
    const char* name;
    const char* operand;  // "FILE", "DIR" or "" for none
    std::vector<CommandOption> options;
    const char* help;  // lines of at most 72 characters
    int (*run)(const Args&);
};

const Command kCommands[] = {
    {"generate",
     "",
     {{"--level", "N"}, {"--count", "K"}, {"--out", "DIR"}, {"--seed", "S", true}},
     "Writes K mazes of level N's band into DIR as level%03d.dat, each under\n"
     "the first free number from 1 up, and prints the paths. Without --seed\n"
     "each attempt is seeded from the wall clock and the attempt counter, as\n"
     "the game's own production run does; with --seed, srand48(S) is called\n"
     "once and every maze and every retry is drawn from that one stream.",
     generate},
    {"show",
     "FILE",
     {{"--level", "N"}},
     "The maze as text: '-' and '|' walls, S start, F finish, and on the\n"
     "route ^ < v > for the step out of each cell.",
     show},
    {"route",
     "FILE",
     {{"--level", "N"}},
     "One line \"x y step\" per route cell from the start to the finish\n"
     "(step: 0 none, 1 up, 2 left, 3 down, 4 right).",
     route},
    {"run",
     "FILE",
     {{"--level", "N"}, {"--from", "X Y"}, {"--dir", "D"}},
     "The corridor run from cell (X, Y) in direction D (1 up, 2 left,\n"
     "3 down, 4 right): one line \"x y arrival\" per cell, then \"end D2\" with\n"
     "the direction the run leaves the figure facing (0 when blocked).",
     run},
    {"junctions",
     "FILE",
     {{"--level", "N"}},
     "\"junctions J minimal M limit L\": junctions on the route, the fewest\n"
     "moves and the dark mode's move limit.",
     junctions},
    {"check",
     "DIR",
     {},
     "Validates level001.dat to level1000.dat in DIR: band size, one start\n"
     "in the left column, one finish in the right column, a closed border,\n"
     "a tree over every cell, a route, the tutorial's seven moves on level 1,\n"
     "and three stars for a best play at the band's speed plus 0.5 s per\n"
     "move; then, for each of the 600 dark stages, that its level's move\n"
     "limit allows the fewest moves of its route. Prints one line per\n"
     "problem, then one summary line per band and one for the dark stages;\n"
     "exits 0 only when every level is sound.",
     check},
    {"build-set",
     "",
     {{"--out", "DIR"}},
     "Rebuilds the shipped set into DIR and prints \"level seed\" per level.\n"
     "Level 1 is the hand-made tutorial maze (seed 0). Level N >= 2 is\n"
     "\"generate --level N --count 1 --seed S\" with S = 1000 N + k for the\n"
     "smallest k >= 0 whose maze passes check.",
     buildSet},
    {"verify", "FILE", {{"--levels", "DIR", true}}, kVerifyHelp, verify},
};

std::string helpText() {
    std::string out =
        "usage: lumivale-levels COMMAND ...\n\n"
        "Makes and inspects the maze level files (one byte per cell, column by column\n"
        "from the bottom; the size follows from the level number's band), and checks\n"
        "replays of games played on them.\n\n"
        "commands:\n";
    for (const Command& c : kCommands) {
        out += std::string("  ") + c.name;
        if (*c.operand) out += std::string(" ") + c.operand;
        for (const CommandOption& o : c.options) {
            std::string words = std::string(o.name) + " " + o.words;
            out += " " + (o.optional ? "[" + words + "]" : words);
        }
        out += "\n      ";
        for (const char* p = c.help; *p; ++p) out += *p == '\n' ? std::string("\n      ") : std::string(1, *p);
        out += "\n";
    }
    return out;
}

}  // namespace

static int parseAndRun(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(helpText().c_str(), stdout);
        return 2;
    }
    const std::string first = argv[1];
    if (first[0] != '-' && std::none_of(std::begin(kCommands), std::end(kCommands),
                                        [&first](const Command& c) { return first == c.name; })) {
        return fail("unknown command " + first);
    }
    CLI::App app("", "lumivale-levels");
    app.require_subcommand(1, 1);
    Args args;
    std::string operand;
    const Command* chosen = nullptr;
    for (const Command& c : kCommands) {
        CLI::App* sub = app.add_subcommand(c.name);
        if (*c.operand) {
            sub->add_option("operand", operand)->type_name(c.operand);
        }
        for (const CommandOption& o : c.options) {
            const std::string name = o.name;
            const int count = 1 + int(std::count(o.words, o.words + std::strlen(o.words), ' '));
            sub->add_option(name,
                            [&args, name](const CLI::results_t& words) {
                                args.options[name] = words;
                                return true;
                            })
                ->expected(count)
                ->type_name(o.words);
        }
        sub->callback([&chosen, &c] { chosen = &c; });
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        return fail(e.what());
    }
    args.words = {chosen->name};
    if (!operand.empty()) {
        args.words.push_back(operand);
    }
    // The commands report every error they expect; what the file system
    // still throws (a path it cannot handle) is a message too, never an abort.
    try {
        return chosen->run(args);
    } catch (const std::filesystem::filesystem_error& e) {
        return fail(e.code().message() + ": " + e.path1().string());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

int main(int argc, char** argv) {
    // Out of memory, or a file system that fails under a command: said, not
    // left to terminate().
    try {
        return parseAndRun(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumivale-levels: %s\n", printable(e.what()).c_str());
        return 1;
    }
}
