// Opens a web address in the desktop's browser with xdg-open, started
// through fork/exec with an argument vector (never through a shell), after
// the address has been checked.
//
//   if (UrlOpener::isSafe(url)) UrlOpener::open(url);
//   if (UrlOpener::hasSchemeHandler("appstream")) ...   // a software centre is installed
//
// A safe address is absolute https (http only where allowed), has a host of
// letters, digits, dots and hyphens, an optional port, and a path, query
// and fragment of printable URL characters without quotes, spaces,
// backslashes or angle brackets; at most 2000 bytes. The software centre's
// page of an application, "appstream://" and a dotted application id, is
// safe too: the desktop hands it to its software centre.
#pragma once

#include <string>

class UrlOpener {
public:
    static bool isSafe(const std::string& url, bool allowHttp = false);
    // "appstream://ID" with ID of letters, digits, dots, hyphens and
    // underscores (at most 255), neither starting nor ending with a dot.
    static bool isAppStream(const std::string& url);
    // Starts the opener detached from the game; false when the address is
    // not safe or the opener could not be started.
    static bool open(const std::string& url, bool allowHttp = false);
    // Whether the desktop has an opener at all (xdg-open in PATH).
    static bool hasOpener();
    // Whether an installed application handles addresses of `scheme`
    // (letters, digits, '+', '-', '.'): xdg-mime names its desktop entry,
    // and the entry exists in an applications folder of the XDG data
    // folders. It asks xdg-mime through fork/exec and waits at most a
    // second for the answer; false when anything is missing.
    static bool hasSchemeHandler(const std::string& scheme);
    // Percent-encodes everything but unreserved characters.
    static std::string encodeComponent(const std::string& text);
};
