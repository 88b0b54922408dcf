#include "desktop/platform/DesktopLocale.h"

#include <cctype>
#include <cstdlib>

namespace {

bool allLetters(const std::string& s) {
    for (unsigned char c : s)
        if (!std::isalpha(c)) return false;
    return !s.empty();
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

DesktopLocale DesktopLocale::parse(const std::string& locale) {
    DesktopLocale out;
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return out;
    size_t sep = name.find_first_of("_-");
    std::string language = name.substr(0, sep);
    std::string territory = sep == std::string::npos ? "" : name.substr(sep + 1);
    if (!allLetters(language) || language.size() < 2 || language.size() > 3) return out;
    out.language = lower(language);
    out.tag = out.language;
    // Numeric regions ("es_419") and scripts name no country.
    if (territory.size() == 2 && allLetters(territory)) {
        out.country = lower(territory);
        out.tag += "_" + upper(territory);
    }
    return out;
}

std::string DesktopLocale::activeName(const std::function<const char*(const char*)>& getenv) {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv ? getenv(var) : std::getenv(var);
        if (value && *value) return value;
    }
    return "";
}

DesktopLocale DesktopLocale::fromEnvironment(const std::function<const char*(const char*)>& getenv) {
    return parse(activeName(getenv));
}
