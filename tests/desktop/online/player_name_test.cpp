// The player's name as the games service will take it: composed, trimmed,
// 1 to 16 characters, nothing that hides or breaks the text around it.
#include <gtest/gtest.h>

#include "desktop/online/PlayerName.h"

namespace {

TEST(PlayerName, NormalizedAndCheckedAsTheServiceKeepsIt) {
    struct Case {
        const char* typed;
        const char* normalized;
        const char* problem;  // nullptr: a good name
    };
    const Case cases[] = {
        {"Mina", "Mina", nullptr},
        {"  Mina  ", "Mina", nullptr},
        {"\u3000\uc218\ubbfc\u3000", "\uc218\ubbfc", nullptr},  // ideographic spaces trimmed
        {"Jose\u0301", "Jos\u00e9", nullptr},                   // composed
        {"Zo\u00eb & Ana-Lu", "Zo\u00eb & Ana-Lu", nullptr},
        {"\u0e2a\u0e21\u0e0a\u0e32\u0e22", "\u0e2a\u0e21\u0e0a\u0e32\u0e22",
         nullptr},                                                   // Thai marks are not format characters
        {"abcdefghijklmnop", "abcdefghijklmnop", nullptr},           // 16
        {"abcdefghijklmnopq", "abcdefghijklmnopq", "OV_NAME_LONG"},  // 17
        {"\uc218\ubbfc\uc218\ubbfc\uc218\ubbfc\uc218\ubbfc\uc218\ubbfc\uc218\ubbfc\uc218\ubbfc\uc218\ubbfc", nullptr,
         nullptr},
        {"", "", "OV_NAME_EMPTY"},
        {"    ", "", "OV_NAME_EMPTY"},
        {"Mi\u200bna", "Mi\u200bna", "OV_NAME_BAD"},  // zero-width space
        {"Mi\u202ena", "Mi\u202ena", "OV_NAME_BAD"},  // right-to-left override
        {"Mi\tna", "Mi\tna", "OV_NAME_BAD"},
        {"Mi\u2028na", "Mi\u2028na", "OV_NAME_BAD"},  // line separator
        {"Mi\ue000na", "Mi\ue000na", "OV_NAME_BAD"},  // private use
        {"\xff\xfe", "", "OV_NAME_EMPTY"},            // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string n = PlayerName::normalize(c.typed);
        if (c.normalized) EXPECT_EQ(n, c.normalized);
        const char* why = PlayerName::problem(n);
        if (c.problem)
            EXPECT_STREQ(why, c.problem);
        else
            EXPECT_EQ(why, nullptr) << why;
    }
    // Checked as given: not composed or not trimmed is not a name yet.
    EXPECT_STREQ(PlayerName::problem("Jose\u0301"), "OV_NAME_BAD");
    EXPECT_STREQ(PlayerName::problem(" Mina"), "OV_NAME_BAD");
    EXPECT_STREQ(PlayerName::problem(std::string("Mi\0na", 5)), "OV_NAME_BAD");
}

}  // namespace
