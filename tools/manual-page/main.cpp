// lumivale-manual-page OUT DATE VERSION DATADIR: writes lumivale's manual page
// from the option table and the sections its --help is made of, so that the
// page cannot miss an option. DATE is the release's, as YYYY-MM-DD.
#include <cstdio>
#include <fstream>
#include <string>

#include "desktop/shell/Manual.h"

namespace {

// "2026-12-24" -> "December 2026", as manual pages date themselves.
std::string monthAndYear(const std::string& iso) {
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    if (iso.size() != 10 || iso[4] != '-') return iso;
    const int month = std::stoi(iso.substr(5, 2));
    if (month < 1 || month > 12) return iso;
    return std::string(kMonths[month - 1]) + " " + iso.substr(0, 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: lumivale-manual-page OUT DATE VERSION DATADIR\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << manualPage(optionTable(), {monthAndYear(argv[2]), argv[3], argv[4]});
    out.close();
    if (!out) {
        std::fprintf(stderr, "lumivale-manual-page: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
