// lumivale-server: the online games service (docs/ONLINE.md).
#include <csignal>
#include <cstdio>
#include <memory>

#include "server/ServerApp.h"
#include "server/core/Log.h"
#include "server/core/ReplayVerifier.h"

int main(int argc, char** argv) {
    ServerOptions options;
    if (int status = parseServerOptions(argc, argv, options); status >= 0) return status;
    setLogQuiet(options.quiet);

    // The signals that stop the server are taken by this thread alone,
    // whatever threads start below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Without level files nothing can be re-played: such a server takes no
    // runs (503) rather than take them on the client's word.
    std::unique_ptr<ReplayVerifier> verifier;
    if (!options.relay.levelFolder.empty()) verifier = std::make_unique<ReplayVerifier>(options.relay.levelFolder);
    ServerApp app(options, verifier.get());
    std::string error;
    if (!app.start(&error)) {
        logEvent("error", "start-failed", {{"why", error}});
        std::fprintf(stderr, "lumivale-server: %s\n", error.c_str());
        return 1;
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    logEvent("info", "stopping", {{"signal", signal}});
    app.stop();
    return 0;
}
