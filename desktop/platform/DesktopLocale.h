// The player's language and country as the desktop's locale names them.
//
//   DesktopLocale loc = DesktopLocale::fromEnvironment();   // LC_ALL, LC_MESSAGES, LANG
//   loc.country;   // "de" (two lower-case letters, or "" when the locale has none)
//   loc.tag;       // "de_DE": the language tag the game's language table reads
//
// A locale is "language[_territory][.codeset][@modifier]"; the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, as in
// POSIX. "C" and "POSIX" (with or without a codeset) name no language.
// parse() also reads language tags as a player writes them ("pt-BR", "DE",
// "zh-Hans"): the tag comes out as "language_REGION", and a Chinese one as
// "zh_CN" when it means simplified characters, since that is the only form
// the game's table takes for them.
#pragma once

#include <functional>
#include <string>

struct DesktopLocale {
    std::string language;  // "de", lower case; "" when none
    std::string country;   // "de", lower case; "" when none
    std::string tag;       // "de_DE", "de", "zh_CN", or "" when there is no language

    static DesktopLocale parse(const std::string& locale);
    // `getenv` is the environment to read (the process's by default).
    static DesktopLocale fromEnvironment(
        const std::function<const char*(const char*)>& getenv = nullptr);
    // The name of the locale that decides: the first of LC_ALL,
    // LC_MESSAGES, LANG that is set and not empty.
    static std::string activeName(const std::function<const char*(const char*)>& getenv = nullptr);
};
