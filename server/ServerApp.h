// One server process: the store, the relay and the API, started and stopped
// together. main() runs one; the tests run one in-process.
//
//   ServerApp app(options, verifier);
//   if (!app.start(&error)) ...;
//   ... app.apiPort(), app.relayPort() ...
//   app.stop();
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "server/ServerOptions.h"

class ServerApp {
public:
    ServerApp(ServerOptions options, RunVerifier* verifier);
    ~ServerApp();

    bool start(std::string* error);
    void stop();
    int apiPort() const;
    int relayPort() const;
    Store& store() { return *store_; }
    Metrics& metrics() { return metrics_; }

private:
    ServerOptions options_;
    RunVerifier* verifier_;
    Metrics metrics_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Relay> relay_;
    std::unique_ptr<ApiServer> api_;
    std::thread serving_;
};
