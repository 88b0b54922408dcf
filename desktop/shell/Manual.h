// What lumivale's --help and its manual page say, both written from one
// source: the option table (Options.h) and the sections below it (keys,
// script files, environment, files, exit status), so that neither can miss
// what the other tells.
//
//   std::fputs(helpText(optionTable()).c_str(), stdout);
//   out << manualPage(optionTable(), {"December 2026", "1.0.0", "/usr/share/lumivale"});
//
// Texts are plain: the manual page sets option names in bold and escapes
// what roff would read as a request.
#pragma once

#include <string>
#include <vector>

#include "desktop/shell/Options.h"

// One term of a section and what it means: a script command, a variable, a file.
struct ManualItem {
    std::string term;
    std::string text;
};

// How the manual page sets a section's terms: a script command in bold with
// its arguments in italics, a variable's name in bold, a path in italics.
enum class TermStyle { Command, Name, Path };

struct ManualSection {
    std::string title;              // as --help heads it: "Script files"
    std::string manualTitle;        // as the manual page heads it: "SCRIPTS"
    std::string text;               // paragraphs, separated by an empty line
    std::vector<ManualItem> items;  // after the text
    TermStyle terms = TermStyle::Command;
    std::string after;                 // a paragraph after the items ("" for none)
    std::vector<std::string> example;  // lines shown as they are, after everything else
    bool inHelp = true;                // false: the manual page only
};

// What the installed game and its build are, for the manual page's heading
// and its FILES section.
struct ManualFacts {
    std::string date;     // "December 2026"
    std::string version;  // "1.0.0"
    std::string dataDir;  // the installed resource folder
};

// dataDir: the installed resource folder, which the FILES section names.
std::vector<ManualSection> manualSections(const std::string& dataDir);
std::string helpText(const std::vector<OptionRow>& options);
std::string manualPage(const std::vector<OptionRow>& options, const ManualFacts& facts);
