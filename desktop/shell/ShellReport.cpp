#include "desktop/shell/ShellReport.h"

#include <cxxabi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <typeinfo>
#include <vector>

#include "desktop/platform/DesktopPlatform.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace {

std::string className(const lv::Node* node) {
    const char* raw = typeid(*node).name();
    int status = 0;
    // The demangler allocates the text with malloc, so it is freed here; on failure the pointer is
    // null, which free accepts, and the raw name is used.
    char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = (status == 0 && readable) ? readable : raw;
    std::free(readable);
    return name;
}

// Hidden subtrees are not on screen, whatever they hold.
struct Seen {
    std::vector<std::string> layers;
    std::vector<std::string> marks;
    std::set<std::string> pictures;
};

void collect(const lv::Node* node, Seen& seen) {
    if (!node->isVisible()) return;
    std::vector<std::string>& layers = seen.layers;
    std::vector<std::string>& marks = seen.marks;
    // Some of the game's overlays are plain nodes named for what they are.
    const std::string name = className(node);
    auto endsWith = [&](const char* tail) {
        const std::string t = tail;
        return name.size() > t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
    };
    if (dynamic_cast<const lv::Layer*>(node) || endsWith("Layer") || endsWith("Popup")) layers.push_back(name);
    if (!node->getName().empty() && !dynamic_cast<const lv::Scene*>(node)) marks.push_back(node->getName());
    // A picture faded out to nothing is not on screen either.
    if (auto* sprite = dynamic_cast<const lv::Sprite*>(node))
        if (!sprite->getFileName().empty() && sprite->getDisplayedOpacity() > 0)
            seen.pictures.insert(sprite->getFileName());
    for (const lv::Node* child : node->getChildren()) collect(child, seen);
}

template <class Words>
std::string joined(const Words& words) {
    if (words.empty()) return "-";
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : ",") + w;
    return out;
}

std::string overlayName() {
    DesktopPlatform* p = DesktopPlatform::instance();
    return p ? p->overlayPage() : "none";
}

}  // namespace

std::string describeScreen(const std::string& shotPath) {
    Seen seen;
    std::string scene = "-";
    if (lv::Scene* s = lv::Director::instance().getRunningScene()) {
        collect(s, seen);
        if (!s->getName().empty())
            scene = s->getName();
        else if (!seen.layers.empty())
            scene = seen.layers.front();
    }
    return shotPath + " scene=" + scene + " layers=" + joined(seen.layers) + " marks=" + joined(seen.marks) +
           " overlay=" + overlayName() + " pictures=" + joined(seen.pictures);
}

bool appendReport(const std::string& reportPath, const std::string& shotPath) {
    // The report is replaced whole with the new line added, so a full disk
    // leaves the lines before it rather than half of one.
    std::string why;
    auto before = lv::Files::readRegularFile(reportPath, 64u << 20, &why);
    if (!before && std::filesystem::exists(reportPath)) {
        std::fprintf(stderr, "lumivale: could not write the report %s: it %s\n", reportPath.c_str(), why.c_str());
        return false;
    }
    std::string text = before ? std::string(before->begin(), before->end()) : std::string();
    text += describeScreen(shotPath) + "\n";
    if (lv::Files::writeAtomic(reportPath, text.data(), text.size())) return true;
    std::fprintf(stderr, "lumivale: could not write the report %s: %s\n", reportPath.c_str(), std::strerror(errno));
    return false;
}
