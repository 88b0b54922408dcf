// The game's localized sentences (popup questions, the review prompt), read
// from one text file per language code ("en.txt", "de.txt", ...) among the
// resources and handed out by key.
//
//   StringUtil::Instance()->loadTxt("de");            // falls back to en.txt
//   const char* q = StringUtil::Instance()->getText("QUIT_GAME");
//   if (!q) q = "Load fail";
//
// File format: "[KEY] text [NEXT] more text ...". The key is everything
// between "[" and the next "]", the text everything after it up to the next
// "[" or the end; both are trimmed at their ends and a text may span lines.
// Bytes before the first "[" are ignored, a "[" without a later "]" ends the
// file, and a NUL or 0xFD byte ends the data. Keys keep at most 99 bytes and
// texts 999. A later entry with the same key replaces the earlier one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class StringUtil {
public:
    static constexpr size_t kKeyRoom = 99;
    static constexpr size_t kTextRoom = 999;

    static StringUtil* Instance();

    // Adds the entries of "<code>.txt", or of "en.txt" when that file is not
    // among the resources; keys the file lacks keep their texts. The
    // language loaded is then the one of the pictures and of text shaping
    // (GameLanguage::apply).
    void loadTxt(const char* code);
    // The text of the key, or nullptr when no loaded file had it; valid until
    // the next loadTxt.
    const char* getText(const char* key) const;

    // The entries of a text file's bytes, in file order (duplicates kept).
    static std::vector<std::pair<std::string, std::string>> parse(const uint8_t* data, size_t size);

    // Finds the entry that begins at or after `pos` in data[0, end); returns
    // the position where the search for the next one starts, or `end + 1`
    // when there is no further entry.
    static size_t getNextKeyValuePair(const uint8_t* data, size_t end, size_t pos, std::string& key, std::string& text);
    // Trims space at both ends of a UTF-8 buffer without cutting a character.
    static void utf8_trim(std::string& buffer);
    // The single bytes that count as space: 0x09 .. 0x0D, 0x20, 0x85, 0xA0.
    static bool isspace_unicode1(uint8_t byte);
    // How many of text's `length` bytes fit in `room` when the cut may not
    // split a UTF-8 character; bytes that belong to no character are cut
    // like any other. The game state's text fields are cut the same way.
    static size_t utf8_cutLength(const char* text, size_t length, size_t room);

private:
    StringUtil() = default;
    std::map<std::string, std::string> table_;
};
