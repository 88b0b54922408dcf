// Property lists: the XML dictionaries the game ships its texts in.
//
//   lv::PropertyList texts = lv::PropertyList::load("agree/agree_k.xml");
//   std::string line = texts.stringFor("agree_content_0");       // "" when absent
//   int64_t n = texts["limits"].intFor("moves", 40);             // nested look-up
//
// A PropertyList is one value of the file: a string, integer, real, boolean,
// date, data, array or dictionary, or null (what a failed look-up yields).
// Dates and data keep their text (data without its whitespace). Look-ups
// never throw: a missing key, a wrong index or a value of another kind gives
// the default. load() gives an empty dictionary for a missing, unreadable or
// malformed file, or one whose top value is not a dictionary.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

class PropertyList {
public:
    enum class Type { Null, String, Integer, Real, Boolean, Date, Data, Array, Dictionary };
    using Array = std::vector<PropertyList>;
    using Dictionary = std::map<std::string, PropertyList>;

    PropertyList() = default;  // null
    static PropertyList string(std::string s);
    static PropertyList integer(int64_t v);
    static PropertyList real(double v);
    static PropertyList boolean(bool v);
    static PropertyList date(std::string iso8601);
    static PropertyList data(std::string base64);
    static PropertyList array(Array items = {});
    static PropertyList dictionary(Dictionary entries = {});

    // The dictionary in a file found through lv::Files (see the top).
    static PropertyList load(const std::string& pathOrName);
    // The top value of an XML property list; null when the text is malformed.
    static PropertyList parse(std::string_view xml);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isDictionary() const { return type_ == Type::Dictionary; }
    bool isArray() const { return type_ == Type::Array; }

    // Strings, dates and data give their text.
    std::string asString(const std::string& fallback = "") const;
    // Integers; reals rounded towards zero when they fit.
    int64_t asInt(int64_t fallback = 0) const;
    // Reals and integers.
    double asReal(double fallback = 0.0) const;
    // Booleans; integers are true when not 0.
    bool asBool(bool fallback = false) const;

    // Entries of a dictionary or items of an array; 0 for anything else.
    size_t size() const;
    bool has(const std::string& key) const;
    // The value under `key` (or at `index`), null when there is none.
    const PropertyList& operator[](const std::string& key) const;
    const PropertyList& operator[](size_t index) const;
    // Empty for values of another kind.
    const Dictionary& entries() const;
    const Array& items() const;

    std::string stringFor(const std::string& key, const std::string& fallback = "") const {
        return (*this)[key].asString(fallback);
    }
    int64_t intFor(const std::string& key, int64_t fallback = 0) const { return (*this)[key].asInt(fallback); }
    double realFor(const std::string& key, double fallback = 0.0) const { return (*this)[key].asReal(fallback); }
    bool boolFor(const std::string& key, bool fallback = false) const { return (*this)[key].asBool(fallback); }

    bool operator==(const PropertyList& other) const;

private:
    Type type_ = Type::Null;
    std::string text_;  // string, date, data
    int64_t integer_ = 0;
    double real_ = 0.0;
    bool boolean_ = false;
    Array items_;
    Dictionary entries_;
};

}  // namespace lv
