// Runs one operation of the player record in the data folder given, says
// "ready" on stdout once it has returned, and waits to be killed. The
// durability tests kill it with SIGKILL, so nothing written at exit can help.
// The ends of games ("stageClear", "darkClear") return at once instead: the
// kill-at-every-write test kills them inside, at one of their writes; they
// exit with status 3 when the player was told that the disk is full.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/progress/DataNotice.h"
#include "game/progress/PlayerInfo.h"

namespace {

bool toldDiskFull() {
    for (DataNotice::Kind k : DataNotice::posted())
        if (k == DataNotice::Kind::DiskFull) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_DIR OPERATION\n", argv[0]);
        return 2;
    }
    lv::Files::instance().setWritableDir(argv[1]);
    PlayerInfo* p = PlayerInfo::getInstance();
    p->load();

    std::string op = argv[2];
    if (op == "store") {
        lv::Settings::instance().setString("probe", "kept");
        lv::Settings::instance().flush();
    } else if (op == "setSound") {
        p->setSound(false);
    } else if (op == "setClearLevel") {
        p->setClearLevel(12);
    } else if (op == "setClearGrade") {
        p->setClearGrade(12, 3);
    } else if (op == "setClearGrade1000") {
        p->setClearGrade(1000, 2);
    } else if (op == "setDarkModePoint") {
        p->setDarkModePoint(7, 345);
    } else if (op == "setDarkModePerfectClear") {
        p->setDarkModePerfectClear(7);
    } else if (op == "setBestTimeAttackTime") {
        p->setBestTimeAttackTime(61.25f);
    } else if (op == "win") {
        p->win();
    } else if (op == "stageClear") {
        {
            // As the play scene records a won stage game: 3 stars on level 7.
            PlayerInfo::Batch end(p);
            p->setClearLevel(7);
            p->setClearGrade(7, 3);
        }
        return toldDiskFull() ? 3 : 0;
    } else if (op == "darkClear") {
        {
            // As a perfect dark clear of dark level 4 with 345 points is recorded.
            PlayerInfo::Batch end(p);
            p->setDarkModePerfectClear(4);
            p->setDarkModePoint(4, 345);
            p->setClearLevelDarkMode(4);
        }
        return toldDiskFull() ? 3 : 0;
    } else {
        std::fprintf(stderr, "unknown operation %s\n", op.c_str());
        return 2;
    }

    const char ready[] = "ready\n";
    if (write(STDOUT_FILENO, ready, std::strlen(ready)) < 0) return 1;
    for (;;) pause();
}
