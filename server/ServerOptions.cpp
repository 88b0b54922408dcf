#include "server/ServerOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// "HOST:PORT", "[V6]:PORT" or ":PORT" (the host kept as it was).
bool splitAddress(const std::string& text, std::string& host, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    std::string h = text.substr(0, colon);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    const std::string p = text.substr(colon + 1);
    char* end = nullptr;
    long v = std::strtol(p.c_str(), &end, 10);
    if (p.empty() || *end || v < 0 || v > 65535) return false;
    if (!h.empty()) host = h;
    port = static_cast<int>(v);
    return true;
}

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/lumivale-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/lumivale-server";
    return "lumivale-server";
}

}  // namespace

int parseServerOptions(int argc, char** argv, ServerOptions& o) {
    CLI::App app{
        "lumivale-server: the online games service of Lumivale (sign-in, world leaderboards of verified "
        "runs, the cloud record, quick match and invitations, and the race relay)."};
    app.set_version_flag("--version", std::string("lumivale-server ") + LUMIVALE_VERSION);
    std::string listen = o.listenHost + ":" + std::to_string(o.listenPort);
    std::string relayListen, relayPublic;
    double relayRate = o.relay.rate;
    double addressRate = o.api.addressRate, createPerMinute = o.api.createRate * 60, submitRate = o.api.submitRate,
           matchRate = o.api.matchRate;
    app.add_option("--listen", listen, "HTTPS API address, HOST:PORT (plain HTTP only on loopback)")
        ->capture_default_str();
    app.add_option("--tls-cert", o.api.tlsCertificate, "TLS certificate chain (PEM) of the API")
        ->check(CLI::ExistingFile);
    app.add_option("--tls-key", o.api.tlsKey, "TLS private key (PEM) of the API")->check(CLI::ExistingFile);
    app.add_option("--relay-listen", relayListen,
                   "race relay address, HOST:PORT (default: the API's host, port 47811)");
    app.add_option("--relay-public", relayPublic,
                   "the relay's address as players reach it, HOST:PORT (default: --relay-listen)");
    app.add_option("--db", o.database,
                   "database: sqlite:PATH, or postgresql://... for several processes (default: "
                   "sqlite:DATA_DIR/server.db)")
        ->envname("LUMIVALE_SERVER_DB");
    app.add_option("--data-dir", o.dataDir,
                   "folder of the default SQLite database (default: "
                   "$XDG_DATA_HOME/lumivale-server)");
    std::string levels;
    app.add_option("--levels", levels,
                   "the game's level files, on which runs are re-played and race finishes checked (default: the "
                   "installed ones, else the source tree's; \"none\": no runs are taken, every finish counts)");
    app.add_option("--threads", o.api.threads, "request threads")->capture_default_str()->check(CLI::Range(1, 512));
    app.add_option("--db-connections", o.dbConnections,
                   "database connections (default: as many as threads, at most 16)")
        ->check(CLI::Range(1, 512));
    app.add_option("--address-rate", addressRate, "requests a second per client address (bursts of three times)")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--create-rate", createPerMinute, "new players a minute per address (bursts of 10)")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--submit-rate", submitRate, "run submissions a second per player (bursts of ten times)")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--match-rate", matchRate, "matchmaking requests a second per player (bursts of 10)")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--relay-rate", relayRate, "relay messages a second per connection (bursts of twice)")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_flag("--public-metrics", o.api.publicMetrics, "answer /metrics to any address, not only loopback");
    app.add_flag("--quiet", o.quiet, "log only warnings and errors");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    auto usage = [&](const std::string& message) {
        std::fprintf(stderr, "lumivale-server: %s\n", message.c_str());
        return 2;
    };
    if (!splitAddress(listen, o.listenHost, o.listenPort)) return usage("--listen is HOST:PORT");
    o.relay.bindHost = o.listenHost;
    o.relay.port = 47811;
    if (!relayListen.empty() && !splitAddress(relayListen, o.relay.bindHost, o.relay.port))
        return usage("--relay-listen is HOST:PORT");
    if (!relayPublic.empty() && !splitAddress(relayPublic, o.relay.publicHost, o.relay.publicPort))
        return usage("--relay-public is HOST:PORT");
    if (o.api.tlsCertificate.empty() != o.api.tlsKey.empty()) return usage("--tls-cert and --tls-key go together");
    o.api.addressRate = addressRate;
    o.api.addressBurst = addressRate * 3;
    o.api.createRate = createPerMinute / 60;
    o.api.submitRate = submitRate;
    o.api.submitBurst = submitRate * 10;
    o.api.matchRate = matchRate;
    o.api.matchBurst = std::max(10.0, matchRate * 3);
    o.relay.rate = relayRate;
    o.relay.burst = relayRate * 2;
    if (levels.empty()) {
        for (const char* candidate : {LUMIVALE_SERVER_LEVELS, LUMIVALE_BUILD_LEVELS})
            if (std::filesystem::exists(std::string(candidate) + "/level001.dat")) {
                levels = candidate;
                break;
            }
    } else if (levels != "none" && !std::filesystem::exists(levels + "/level001.dat")) {
        return usage("--levels names no folder of level files: " + levels);
    }
    o.relay.levelFolder = levels == "none" ? "" : levels;
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    if (o.database.empty()) o.database = "sqlite:" + o.dataDir + "/server.db";
    if (o.dbConnections == 0) o.dbConnections = std::min(o.api.threads, 16);
    return -1;
}
