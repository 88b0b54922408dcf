#include "desktop/online/PlayerName.h"

#include <glib.h>

std::string PlayerName::normalize(const std::string& utf8) {
    if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) return "";
    gchar* nfc = g_utf8_normalize(utf8.data(), static_cast<gssize>(utf8.size()), G_NORMALIZE_NFC);
    if (!nfc) return "";
    std::string out(nfc);
    g_free(nfc);
    // Trimmed by whole characters: the white space of any script.
    const char* begin = out.c_str();
    const char* end = begin + out.size();
    while (begin < end && g_unichar_isspace(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
    while (end > begin) {
        const char* last = g_utf8_find_prev_char(begin, end);
        if (!last || !g_unichar_isspace(g_utf8_get_char(last))) break;
        end = last;
    }
    return std::string(begin, end);
}

size_t PlayerName::length(const std::string& utf8) {
    if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) return 0;
    return static_cast<size_t>(g_utf8_strlen(utf8.data(), static_cast<gssize>(utf8.size())));
}

const char* PlayerName::problem(const std::string& name) {
    if (name.empty()) return "OV_NAME_EMPTY";
    if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return "OV_NAME_BAD";
    if (normalize(name) != name) return "OV_NAME_BAD";
    if (length(name) > kMaxLength) return "OV_NAME_LONG";
    for (const char* p = name.c_str(); *p; p = g_utf8_next_char(p)) {
        switch (g_unichar_type(g_utf8_get_char(p))) {
        case G_UNICODE_CONTROL:
        case G_UNICODE_FORMAT:
        case G_UNICODE_UNASSIGNED:
        case G_UNICODE_PRIVATE_USE:
        case G_UNICODE_SURROGATE:
        case G_UNICODE_LINE_SEPARATOR:
        case G_UNICODE_PARAGRAPH_SEPARATOR: return "OV_NAME_BAD";
        default: break;
        }
    }
    return nullptr;
}
