// The player's language and country as the desktop's locale names them.
//
//   DesktopLocale loc = DesktopLocale::fromEnvironment(GameLanguage::speaks);
//   loc.country;   // "de" (two lower-case letters, or "" when the locale has none)
//   loc.tag;       // "de_DE": the language tag the game's language table reads
//
// A locale is "language[_territory][.codeset][@modifier]"; the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty is the locale, as
// in POSIX, and gives the country. The language is chosen as gettext
// chooses the language of messages: the first entry of LANGUAGE (a list
// such as "pt_BR:pt:en") that names a language the game speaks, then the
// locale's own. As in gettext, LANGUAGE is not read while the locale is "C"
// or "POSIX" (or none is set). "C" and "POSIX" (with or without a codeset)
// name no language.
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
    // `speaks` says whether the game has the language of a tag (every
    // language when unset); `getenv` is the environment to read (the
    // process's by default).
    static DesktopLocale fromEnvironment(const std::function<bool(const std::string&)>& speaks = nullptr,
                                         const std::function<const char*(const char*)>& getenv = nullptr);
    // The name of the locale that decides: the first of LC_ALL,
    // LC_MESSAGES, LANG that is set and not empty.
    static std::string activeName(const std::function<const char*(const char*)>& getenv = nullptr);
};
