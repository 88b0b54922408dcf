// lumivale-server: the online games service (docs/ONLINE.md).
#include <csignal>
#include <cstdio>

#include "server/ServerApp.h"
#include "server/core/Log.h"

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

    // temporary: no verifier until the play model's re-play of replays is
    // on main; runs are answered 503 and kept by the clients meanwhile.
    RunVerifier* verifier = nullptr;
    ServerApp app(options, verifier);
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
