#include "engine/PropertyList.h"

#include <SDL2/SDL_log.h>
#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/Files.h"

namespace lv {

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// Far deeper than any file the game ships; keeps a hostile file from
// exhausting the stack (tinyxml2 has its own, higher limit).
constexpr int kMaxDepth = 128;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The result is a view into the caller's buffer and must not outlive it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool isBlank(const char* s) { return !s || trimmed(s).empty(); }

// The text inside a leaf element, comments skipped; false when it holds
// elements (markup where only text belongs).
bool leafText(const XMLElement& e, std::string& out) {
    // Text on both sides of a comment is joined, so "ab", a comment and "cd" give "abcd". An empty
    // element succeeds with an empty string.
    out.clear();
    for (const XMLNode* n = e.FirstChild(); n; n = n->NextSibling()) {
        if (const auto* t = n->ToText()) {
            out += t->Value();
        } else if (n->ToElement()) {
            return false;
        }
    }
    return true;
}

// Between the elements of a container only blanks and comments may stand.
bool onlyElementsWithin(const XMLElement& e) {
    for (const XMLNode* n = e.FirstChild(); n; n = n->NextSibling()) {
        if (const auto* t = n->ToText(); t && !isBlank(t->Value())) return false;
    }
    return true;
}

bool parseInteger(std::string_view s, int64_t& out) {
    s = trimmed(s);
    // from_chars accepts a leading minus but no plus, so the plus is dropped first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Both tests are needed: ec catches a number too large for int64_t, and the end check rejects
    // trailing text such as "12px".
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseReal(std::string_view s, double& out) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    // from_chars ignores the locale, so the decimal mark is always a point. It also reads "inf"
    // and "nan", hence the finiteness test in asInt().
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseValue(const XMLElement& e, int depth, PropertyList& out);

// Builds the items aside and assigns out only once all of them have parsed.
bool parseArray(const XMLElement& e, int depth, PropertyList& out) {
    if (!onlyElementsWithin(e)) return false;
    PropertyList::Array items;
    for (const XMLElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
        PropertyList item;
        if (!parseValue(*c, depth + 1, item)) return false;
        items.push_back(std::move(item));
    }
    out = PropertyList::array(std::move(items));
    return true;
}

// Children are read in pairs, a key element and then its value of any kind. A value without a key
// before it, or a last key without a value, rejects the whole dictionary.
bool parseDictionary(const XMLElement& e, int depth, PropertyList& out) {
    if (!onlyElementsWithin(e)) return false;
    PropertyList::Dictionary entries;
    for (const XMLElement* k = e.FirstChildElement(); k; k = k->NextSiblingElement()) {
        std::string key;
        if (std::strcmp(k->Name(), "key") != 0 || !leafText(*k, key)) return false;
        const XMLElement* v = k->NextSiblingElement();
        PropertyList value;
        if (!v || !parseValue(*v, depth + 1, value)) return false;
        // A repeated key keeps its last value.
        entries[std::move(key)] = std::move(value);
        // Step onto the value, so that the loop's own advance lands on the next key.
        k = v;
    }
    out = PropertyList::dictionary(std::move(entries));
    return true;
}

bool parseValue(const XMLElement& e, int depth, PropertyList& out) {
    // Depth 128 is still read and 129 is refused. The test stands before the recursion, so it
    // bounds arrays and dictionaries alike.
    if (depth > kMaxDepth) return false;
    const std::string_view name = e.Name();
    if (name == "dict") return parseDictionary(e, depth, out);
    if (name == "array") return parseArray(e, depth, out);
    if (name == "true" || name == "false") {
        out = PropertyList::boolean(name == "true");
        // out is already set when this fails, so callers must ignore it on false. Text inside the
        // element is tolerated, child elements are not.
        return e.FirstChildElement() == nullptr;
    }
    std::string text;
    if (!leafText(e, text)) return false;
    if (name == "string") {
        out = PropertyList::string(std::move(text));
    } else if (name == "integer") {
        int64_t v = 0;
        if (!parseInteger(text, v)) return false;
        out = PropertyList::integer(v);
    } else if (name == "real") {
        double v = 0;
        if (!parseReal(text, v)) return false;
        out = PropertyList::real(v);
    } else if (name == "date") {
        out = PropertyList::date(std::string(trimmed(text)));
    } else if (name == "data") {
        std::string compact;
        // Only whitespace is removed; the text is neither decoded nor checked.
        for (char c : text) {
            if (!isSpace(c)) compact += c;
        }
        out = PropertyList::data(std::move(compact));
    } else {
        return false;
    }
    return true;
}

// One shared null for failed look-ups. Being static, it can be returned by reference, and look-ups
// can be chained through a missing key.
const PropertyList& nullValue() {
    static const PropertyList null;
    return null;
}

}  // namespace

PropertyList PropertyList::string(std::string s) {
    PropertyList v;
    v.type_ = Type::String;
    v.text_ = std::move(s);
    return v;
}

PropertyList PropertyList::integer(int64_t n) {
    PropertyList v;
    v.type_ = Type::Integer;
    v.integer_ = n;
    return v;
}

PropertyList PropertyList::real(double d) {
    PropertyList v;
    v.type_ = Type::Real;
    v.real_ = d;
    return v;
}

PropertyList PropertyList::boolean(bool b) {
    PropertyList v;
    v.type_ = Type::Boolean;
    v.boolean_ = b;
    return v;
}

PropertyList PropertyList::date(std::string iso8601) {
    // Borrows string() to fill text_, then changes the type, so a date never equals a string with
    // the same text.
    PropertyList v = string(std::move(iso8601));
    v.type_ = Type::Date;
    return v;
}

PropertyList PropertyList::data(std::string base64) {
    PropertyList v = string(std::move(base64));
    v.type_ = Type::Data;
    return v;
}

PropertyList PropertyList::array(Array items) {
    PropertyList v;
    v.type_ = Type::Array;
    v.items_ = std::move(items);
    return v;
}

PropertyList PropertyList::dictionary(Dictionary entries) {
    PropertyList v;
    v.type_ = Type::Dictionary;
    v.entries_ = std::move(entries);
    return v;
}

PropertyList PropertyList::parse(std::string_view xml) {
    // Entities are decoded, and whitespace is kept rather than collapsed so that strings retain
    // their spacing; the number parsers therefore trim for themselves.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // The size is passed along, so the view needs no terminating zero.
    if (xml.empty() || doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return {};
    const XMLElement* root = doc.RootElement();
    if (!root) return {};
    PropertyList out;
    if (std::strcmp(root->Name(), "plist") != 0) {
        // A bare top value without the <plist> wrapper is read as well.
        return parseValue(*root, 0, out) ? out : PropertyList();
    }
    if (!onlyElementsWithin(*root)) return {};
    const XMLElement* top = root->FirstChildElement();
    // The wrapper must hold exactly one value.
    if (!top || top->NextSiblingElement()) return {};
    // The top value starts at depth 1 here but at 0 without the wrapper. On failure a fresh null
    // is returned in place of whatever out holds.
    return parseValue(*top, 1, out) ? out : PropertyList();
}

PropertyList PropertyList::load(const std::string& pathOrName) {
    const std::vector<uint8_t> bytes = Files::instance().readAll(pathOrName);
    if (bytes.empty()) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "property list %s: missing or empty", pathOrName.c_str());
        return dictionary();
    }
    PropertyList top = parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!top.isDictionary()) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "property list %s: not a dictionary", pathOrName.c_str());
        return dictionary();
    }
    return top;
}

std::string PropertyList::asString(const std::string& fallback) const {
    switch (type_) {
    case Type::String:
    case Type::Date:
    case Type::Data: return text_;
    default: return fallback;
    }
}

int64_t PropertyList::asInt(int64_t fallback) const {
    if (type_ == Type::Integer) return integer_;
    // 2^63 is exact as a double; anything at or past it would overflow.
    constexpr double kLimit = 9223372036854775808.0;
    // The range must be tested before the cast, since converting a double that does not fit is
    // undefined. A real of -2.7 gives -2, and 1e19 gives the fallback.
    if (type_ == Type::Real && std::isfinite(real_) && real_ > -kLimit && real_ < kLimit) {
        return static_cast<int64_t>(real_);
    }
    return fallback;
}

double PropertyList::asReal(double fallback) const {
    if (type_ == Type::Real) return real_;
    // Integers beyond 2^53 may be rounded to the nearest double.
    if (type_ == Type::Integer) return static_cast<double>(integer_);
    return fallback;
}

// A real gives the fallback, even 1.0.
bool PropertyList::asBool(bool fallback) const {
    if (type_ == Type::Boolean) return boolean_;
    if (type_ == Type::Integer) return integer_ != 0;
    return fallback;
}

size_t PropertyList::size() const {
    if (type_ == Type::Dictionary) return entries_.size();
    if (type_ == Type::Array) return items_.size();
    return 0;
}

bool PropertyList::has(const std::string& key) const { return type_ == Type::Dictionary && entries_.count(key) != 0; }

const PropertyList& PropertyList::operator[](const std::string& key) const {
    if (type_ != Type::Dictionary) return nullValue();
    // find() adds no entry for a missing key, as a map's own operator[] would. The returned
    // reference points into this value and lasts only as long as the entry does.
    auto it = entries_.find(key);
    return it == entries_.end() ? nullValue() : it->second;
}

const PropertyList& PropertyList::operator[](size_t index) const {
    if (type_ != Type::Array || index >= items_.size()) return nullValue();
    return items_[index];
}

const PropertyList::Dictionary& PropertyList::entries() const {
    // A static empty map lets callers loop over any value without checking its type first.
    static const Dictionary none;
    return type_ == Type::Dictionary ? entries_ : none;
}

const PropertyList::Array& PropertyList::items() const {
    static const Array none;
    return type_ == Type::Array ? items_ : none;
}

bool PropertyList::operator==(const PropertyList& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
    case Type::Null: return true;
    case Type::String:
    case Type::Date:
    case Type::Data: return text_ == o.text_;
    case Type::Integer: return integer_ == o.integer_;
    case Type::Real: return real_ == o.real_;
    case Type::Boolean: return boolean_ == o.boolean_;
    case Type::Array: return items_ == o.items_;
    case Type::Dictionary: return entries_ == o.entries_;
    }
    return false;
}

}  // namespace lv
