#include "desktop/platform/DesktopLocale.h"

#include <cctype>
#include <cstdlib>
#include <vector>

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

// The game's language table knows simplified Chinese only by "zh_CN"; every
// other Chinese tag reads as traditional. So the script, or a region that
// writes simplified, decides which of the two the tag names.
std::string chineseTag(const std::string& script, const std::string& region) {
    // Expects a lower-case script and an upper-case region. An explicit script beats the region:
    // "zh-Hans-TW" gives zh_CN and "zh-Hant-CN" gives zh_TW, while "zh-Hant-HK" keeps its region
    // as zh_HK.
    if (script == "hans" || (script.empty() && (region == "SG" || region == "MY"))) return "zh_CN";
    if (script == "hant" && (region.empty() || region == "CN" || region == "SG" || region == "MY")) return "zh_TW";
    return region.empty() ? "zh" : "zh_" + region;
}

}  // namespace

DesktopLocale DesktopLocale::parse(const std::string& locale) {
    DesktopLocale out;
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return out;
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        size_t sep = name.find_first_of("_-", start);
        parts.push_back(name.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos) break;
        start = sep + 1;
    }
    // The loop above pushes at least one part, so parts[0] exists.
    if (!allLetters(parts[0]) || parts[0].size() < 2 || parts[0].size() > 3) return out;
    size_t next = 1;
    std::string script;
    if (next < parts.size() && parts[next].size() == 4 && allLetters(parts[next])) script = lower(parts[next++]);
    // Numeric regions ("es_419") name no country.
    std::string region;
    // Without a script, next is still 1, so "pt-BR" finds its region here. Parts after the region
    // are ignored.
    if (next < parts.size() && parts[next].size() == 2 && allLetters(parts[next])) region = upper(parts[next]);

    out.language = lower(parts[0]);
    out.country = lower(region);
    if (out.language == "zh")
        out.tag = chineseTag(script, region);
    else
        out.tag = region.empty() ? out.language : out.language + "_" + region;
    return out;
}

std::string DesktopLocale::activeName(const std::function<const char*(const char*)>& getenv) {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv ? getenv(var) : std::getenv(var);
        if (value && *value) return value;
    }
    return "";
}

DesktopLocale DesktopLocale::fromEnvironment(const std::function<bool(const std::string&)>& speaks,
                                             const std::function<const char*(const char*)>& getenv) {
    const std::string name = activeName(getenv);
    DesktopLocale out = parse(name);
    if (name.empty() || name == "C" || name == "POSIX") return out;
    const char* list = getenv ? getenv("LANGUAGE") : std::getenv("LANGUAGE");
    const std::string languages = list ? list : "";
    for (size_t start = 0; start < languages.size();) {
        size_t end = languages.find(':', start);
        if (end == std::string::npos) end = languages.size();
        DesktopLocale entry = parse(languages.substr(start, end - start));
        if (!entry.tag.empty() && (!speaks || speaks(entry.tag))) {
            out.language = entry.language;
            out.tag = entry.tag;
            break;
        }
        start = end + 1;
    }
    return out;
}
