// The cross-promotion catalogue's two JSON documents, read into plain
// values, and the country filter of its entries. No engine, no network:
// what comes from outside is checked here and nowhere else.
//
//   std::string address;
//   if (MoreCatalogue::categoryAddress(indexBody, "com.quintar.lumivale", address)) fetch(address);
//   MoreCatalogue::Catalogue c;
//   if (MoreCatalogue::parseCatalogue(body, MoreCatalogue::Os::Android, true, c)) ...
//   bool kept = MoreCatalogue::keepEntry(c.entries[0], ownPackage, "de");
//
// Every value is type-checked: a member of the wrong type reads as missing
// ("empty" for texts, 10 for the rate), nothing throws. A body over
// kMaxBodyBytes, one that is not a JSON object, or a catalogue of more than
// kMaxEntries entries is refused as a whole.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace MoreCatalogue {

constexpr size_t kMaxBodyBytes = 256 * 1024;
constexpr size_t kMaxEntries = 100;
constexpr int kDefaultRate = 10;
constexpr int kSlots = 6;

enum class Os { Android = 0, Ios = 1 };

struct Entry {
    std::string package;  // store id
    std::string allow;    // country codes separated by "|", "all", "empty" or ""
    std::string deny;
    std::string picture;  // address without its extension
};

struct Catalogue {
    std::string denyAppId = "empty";
    int rate = kDefaultRate;                 // 0 .. 100
    std::array<std::string, kSlots> images;  // background, badge, icon back, more, start, close
    std::vector<Entry> entries;              // every object of "PACKAGE", in order
};

// The address of this application's category catalogue from the index;
// false when the index is unreadable or names none ("none").
bool categoryAddress(const std::string& body, const std::string& ownPackage, std::string& address);

// `columns`: the background of the column layout rather than the row one.
bool parseCatalogue(const std::string& body, Os os, bool columns, Catalogue& out);

// Whether `ownPackage` is one of the applications that must not show the
// catalogue.
bool isDenied(const Catalogue& catalogue, const std::string& ownPackage);

// Whether the entry is shown to a player of `country` inside `ownPackage`.
bool keepEntry(const Entry& entry, const std::string& ownPackage, const std::string& country);

// Splits at `separator`; empty pieces are kept.
std::vector<std::string> parse(const std::string& text, char separator);
bool iequals(const std::string& a, const std::string& b);
// Whether the first two letters of both are equal ignoring case; false when
// either is shorter.
bool sameCountry(const std::string& a, const std::string& b);

}  // namespace MoreCatalogue
