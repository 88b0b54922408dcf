#include "game/promo/MoreCatalogue.h"

#include <json/json.h>

#include <cctype>
#include <exception>
#include <memory>

namespace MoreCatalogue {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char holding a non-ASCII byte can be.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool readObject(const std::string& body, Json::Value& root) {
    if (body.empty() || body.size() > kMaxBodyBytes) return false;
    Json::CharReaderBuilder builder;
    // strictMode overwrites the settings, the stack limit among them, so it has to run before the
    // limit is set.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Strict mode refuses what the catalogue never holds (comments, a
    // second value after the first); a deep nesting past the stack limit
    // throws.
    builder.settings_["stackLimit"] = 64;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors)) return false;
    } catch (const std::exception&) {
        return false;
    }
    // An array is a valid root even in strict mode, but the callers look members up by key.
    return root.isObject();
}

// A member's text; `def` when the value is no object, the member is missing
// or it is not a string.
std::string text(const Json::Value& object, const char* key, const std::string& def = "empty") {
    if (!object.isObject()) return def;
    const Json::Value* v = object.find(key, key + std::char_traits<char>::length(key));
    return v && v->isString() ? v->asString() : def;
}

// Null when the value is no object or lacks the key. The result points into `object`, so it must
// not be used after the document is gone.
const Json::Value* member(const Json::Value& object, const std::string& key) {
    if (!object.isObject()) return nullptr;
    return object.find(key.data(), key.data() + key.size());
}

// Compares the first four characters only, so "None" and "none-yet" both count as none.
bool isNone(const std::string& s) { return s.size() >= 4 && iequals(s.substr(0, 4), "none"); }

// A list that restricts nobody; "empty" is also what text() gives for a missing member.
bool isOpen(const std::string& list) { return list.empty() || list == "empty" || list == "all"; }

bool listHas(const std::string& list, const std::string& country) {
    for (const std::string& code : parse(list, '|'))
        if (sameCountry(code, country)) return true;
    return false;
}

}  // namespace

// "a||b" gives "a", "" and "b"; an empty text gives one empty piece, so the result always has an
// element.
std::vector<std::string> parse(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(separator, from);
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

bool iequals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool sameCountry(const std::string& a, const std::string& b) {
    return a.size() >= 2 && b.size() >= 2 && lower(a[0]) == lower(b[0]) && lower(a[1]) == lower(b[1]);
}

// Two lookups: APPS maps the package to a category and CATEGORYS maps that category to an address.
// A missing link at either step reads as "none" and ends in false, with `address` untouched.
bool categoryAddress(const std::string& body, const std::string& ownPackage, std::string& address) {
    Json::Value root;
    if (!readObject(body, root)) return false;
    const Json::Value* apps = member(root, "APPS");
    const Json::Value* app = apps ? member(*apps, ownPackage) : nullptr;
    const std::string category = app && app->isString() ? app->asString() : "none";
    if (isNone(category)) return false;
    const Json::Value* categories = member(root, "CATEGORYS");
    const Json::Value* found = categories ? member(*categories, category) : nullptr;
    const std::string where = found && found->isString() ? found->asString() : "none";
    if (isNone(where) || where.empty()) return false;
    address = where;
    return true;
}

bool parseCatalogue(const std::string& body, Os os, bool columns, Catalogue& out) {
    Json::Value root;
    if (!readObject(body, root)) return false;
    Catalogue c;
    c.denyAppId = text(root, "DENY_APPID");
    if (const Json::Value* rate = member(root, "RATE"); rate && rate->isInt()) {
        const int r = rate->asInt();
        c.rate = r < 0 ? 0 : r > 100 ? 100 : r;
    }
    c.images = {text(root, columns ? "BG_IMG_URL_COL" : "BG_IMG_URL_ROW"),
                text(root, "GOTIT_IMG_URL"),
                text(root, "ICONBACK_IMG_URL"),
                text(root, "MORE_IMG_URL"),
                text(root, "START_IMG_URL"),
                text(root, "X_IMG_URL")};
    if (const Json::Value* list = member(root, "PACKAGE"); list && list->isArray()) {
        if (list->size() > kMaxEntries) return false;
        const bool ios = os == Os::Ios;
        for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
            const Json::Value& e = (*list)[i];
            if (!e.isObject()) continue;
            c.entries.push_back({text(e, ios ? "iOS_APPID" : "AOS_PACKAGE"),
                                 text(e, ios ? "IOS_ALLOW_CONTRY_CODE" : "AOS_ALLOW_CONTRY_CODE"),
                                 text(e, ios ? "IOS_DENY_CONTRY_CODE" : "AOS_DENY_CONTRY_CODE"), text(e, "IMG_URL")});
        }
    }
    out = std::move(c);
    return true;
}

bool isDenied(const Catalogue& catalogue, const std::string& ownPackage) {
    if (catalogue.denyAppId.empty() || catalogue.denyAppId == "empty") return false;
    for (const std::string& id : parse(catalogue.denyAppId, '|'))
        if (iequals(id, ownPackage)) return true;
    return false;
}

// An allow list that names countries decides alone; the deny list counts only when the allow list
// is open. With allow "all" and deny "de|fr", "FR" is dropped and "it" is kept. An unknown country
// passes only when both lists are open.
bool keepEntry(const Entry& e, const std::string& ownPackage, const std::string& country) {
    if (e.package.empty() || e.package == "empty" || e.picture.empty() || e.picture == "empty") return false;
    if (iequals(e.package, ownPackage)) return false;
    const bool allowOpen = isOpen(e.allow), denyOpen = isOpen(e.deny);
    if (allowOpen && denyOpen) return true;
    if (country.empty()) return false;
    if (allowOpen) return !listHas(e.deny, country);
    return listHas(e.allow, country);
}

}  // namespace MoreCatalogue
