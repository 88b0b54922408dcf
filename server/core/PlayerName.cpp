#include "server/core/PlayerName.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace {

bool isWellFormedUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    int32_t i = 0, n = static_cast<int32_t>(s.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c < 0) return false;
    }
    return true;
}

bool isAllowed(UChar32 c) {
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return false;
    default: return true;
    }
}

}  // namespace

std::optional<std::string> normalisedPlayerName(const std::string& utf8) {
    // Far longer than any name: not worth normalising.
    if (utf8.size() > 256 || !isWellFormedUtf8(utf8)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString name = nfc->normalize(icu::UnicodeString::fromUTF8(utf8), status);
    if (U_FAILURE(status)) return std::nullopt;

    int32_t begin = 0, end = name.length();
    while (begin < end && u_isUWhiteSpace(name.char32At(begin))) begin = name.moveIndex32(begin, 1);
    while (end > begin && u_isUWhiteSpace(name.char32At(name.moveIndex32(end, -1)))) end = name.moveIndex32(end, -1);
    name = icu::UnicodeString(name, begin, end - begin);

    const int32_t chars = name.countChar32();
    if (chars < 1 || chars > kPlayerNameMaxChars) return std::nullopt;
    for (int32_t i = 0; i < name.length(); i = name.moveIndex32(i, 1))
        if (!isAllowed(name.char32At(i))) return std::nullopt;
    std::string out;
    name.toUTF8String(out);
    return out;
}

std::string normalisedCountry(const std::string& text) {
    if (text.size() == 2 && text[0] >= 'a' && text[0] <= 'z' && text[1] >= 'a' && text[1] <= 'z') return text;
    return "";
}
