// The sixteen languages the game speaks, and the player's choice among them.
//
//   GameLanguage::apply("zhs");          // faces for simplified Chinese, zhs pictures
//   for (const GameLanguage& l : GameLanguage::all()) row.add(l.name, l.code);
//   GameLanguage::choose("de");          // stored in the player's settings, in use at once
//   GameLanguage::choose("");            // back to the system's language
//   std::string c = GameLanguage::chosen();   // "de", or "" for the system's
//
// Each language has the code that names its text file ("zhs" for zhs.txt),
// a language tag that GameManager::setLanguage turns into that code, its own
// name, the language tag its faces are chosen for (Han characters differ
// between simplified and traditional Chinese, Japanese and Korean) and the
// folder of its pictures in names that carry one ("mainmenu/%s/title.png":
// "kr" for Korean, "jp" for Japanese, the code for the others).
//
// apply() is what loading a language's texts does besides (StringUtil's
// loadTxt calls it): it sets the language of text shaping and puts the
// language's own pictures, the folder "lang/<code>/" of every resource
// folder, in front of the English ones, so that "ingame/stageclear.png"
// is the German picture while German is in use. Scenes built after it show
// the new language; scenes already on screen keep theirs.
//
// choose() stores the player's choice under the setting "language" (the
// code, or "" for the system's language) and switches: to a code, through
// GameManager::setLanguage at once; to the system's language, by asking the
// platform layer for the device language again (request 80), whose answer
// switches as it does at launch. The desktop platform layer answers request
// 80 with the stored choice when there is one.
#pragma once

#include <string>
#include <vector>

struct GameLanguage {
    const char* code;          // "de": the text file de.txt, the folder lang/de/
    const char* tag;           // "de_DE": a tag that selects the code
    const char* name;          // "Deutsch": its own name, for the language switch
    const char* textLanguage;  // "de": the language faces are chosen for
    const char* folder;        // "de": the folder in picture names that carry one

    // The player's settings key of the choice.
    static constexpr const char* kSettingKey = "language";

    // In the order of the game's language table: en, ko, ja, de, es, fr, hi,
    // in, it, pt, ru, th, tr, vi, zhs, zht.
    static const std::vector<GameLanguage>& all();
    // The language of a text-file code, or nullptr.
    static const GameLanguage* find(const std::string& code);
    // The language of a code; English for a code the game does not have.
    static const GameLanguage& of(const std::string& code);
    // Whether a language tag ("pt_BR", "zh-Hant", "id") names one of the
    // game's languages, by its primary language ("en" included).
    static bool speaks(const std::string& tag);

    static void apply(const std::string& code);

    static std::string chosen();
    // The tag of the stored choice, or "" when the player chose none.
    static std::string chosenTag();
    // A code of all(), or "" for the system's language; anything else is
    // taken as "".
    static void choose(const std::string& code);
};
