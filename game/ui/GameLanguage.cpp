#include "game/ui/GameLanguage.h"

#include <cctype>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Text.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"

namespace {

const char* const kFolderStem = "lang/";

std::string primaryLanguage(const std::string& tag) {
    std::string out = tag.substr(0, tag.find_first_of("_-.@:"));
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "<resource folder>lang/<code>/" as apply() puts it in front.
bool isLanguageFolder(const std::string& path) {
    for (const GameLanguage& l : GameLanguage::all()) {
        const std::string tail = std::string(kFolderStem) + l.code + "/";
        if (path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0) return true;
    }
    return false;
}

}  // namespace

const std::vector<GameLanguage>& GameLanguage::all() {
    static const std::vector<GameLanguage> languages = {
        {"en", "en", "English", "en", "en"},
        {"ko", "ko", "한국어", "ko", "kr"},
        {"ja", "ja", "日本語", "ja", "jp"},
        {"de", "de", "Deutsch", "de", "de"},
        {"es", "es", "Español", "es", "es"},
        {"fr", "fr", "Français", "fr", "fr"},
        {"hi", "hi", "हिन्दी", "hi", "hi"},
        {"in", "id", "Bahasa Indonesia", "id", "in"},
        {"it", "it", "Italiano", "it", "it"},
        {"pt", "pt", "Português", "pt", "pt"},
        {"ru", "ru", "Русский", "ru", "ru"},
        {"th", "th", "ไทย", "th", "th"},
        {"tr", "tr", "Türkçe", "tr", "tr"},
        {"vi", "vi", "Tiếng Việt", "vi", "vi"},
        {"zhs", "zh_CN", "简体中文", "zh-cn", "zhs"},
        {"zht", "zh_TW", "繁體中文", "zh-tw", "zht"},
    };
    return languages;
}

const GameLanguage* GameLanguage::find(const std::string& code) {
    for (const GameLanguage& l : all())
        if (code == l.code) return &l;
    return nullptr;
}

const GameLanguage& GameLanguage::of(const std::string& code) {
    const GameLanguage* l = find(code);
    return l ? *l : all().front();
}

bool GameLanguage::speaks(const std::string& tag) {
    const std::string primary = primaryLanguage(tag);
    if (primary == "zh" || primary == "id") return true;
    return find(primary) != nullptr && primary != "zhs" && primary != "zht";
}

void GameLanguage::apply(const std::string& code) {
    const GameLanguage& language = of(code);
    lv::setTextLanguage(language.textLanguage);

    lv::Files& files = lv::Files::instance();
    std::vector<std::string> paths;
    for (const std::string& p : files.searchPaths()) {
        if (isLanguageFolder(p)) continue;
        // English is every resource folder's own pictures.
        if (language.code != std::string("en")) paths.push_back(p + kFolderStem + language.code + "/");
        paths.push_back(p);
    }
    if (paths != files.searchPaths()) files.setSearchPaths(paths);
}

std::string GameLanguage::chosen() {
    const std::string code = lv::Settings::instance().getString(kSettingKey, "");
    return find(code) ? code : "";
}

std::string GameLanguage::chosenTag() {
    const GameLanguage* l = find(chosen());
    return l ? l->tag : "";
}

void GameLanguage::choose(const std::string& code) {
    const GameLanguage* language = find(code);
    auto& settings = lv::Settings::instance();
    settings.setString(kSettingKey, language ? language->code : "");
    settings.flush();
    if (language)
        GameManager::getInstance()->setLanguage(language->tag);
    else
        JNIManager::Instance()->cpp2java(JNIType::LANGUAGE);
}
