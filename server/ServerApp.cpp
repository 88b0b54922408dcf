#include "server/ServerApp.h"

#include <filesystem>

#include "server/core/Log.h"
#include "server/store/SqlConnection.h"

ServerApp::ServerApp(ServerOptions options, RunVerifier* verifier)
    : options_(std::move(options)), verifier_(verifier) {}

ServerApp::~ServerApp() { stop(); }

bool ServerApp::start(std::string* error) {
    try {
        if (options_.database.rfind("sqlite:", 0) == 0) {
            const std::filesystem::path file = options_.database.substr(7);
            if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
        }
        store_ = openStore(options_.database, options_.dbConnections);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    relay_ = std::make_unique<Relay>(*store_, metrics_, options_.relay);
    if (!relay_->start(error)) return false;
    ApiOptions api = options_.api;
    api.relay = relay_->address();
    api_ = std::make_unique<ApiServer>(*store_, verifier_, metrics_, api);
    if (!api_->bind(options_.listenHost, options_.listenPort, error)) {
        relay_->stop();
        return false;
    }
    serving_ = std::thread([this] { api_->serve(); });
    api_->waitUntilServing();
    logEvent("info", "started",
             {{"api", options_.listenHost + ":" + std::to_string(api_->port())},
              {"tls", !options_.api.tlsCertificate.empty()},
              {"relay", api.relay.host + ":" + std::to_string(api.relay.port)},
              {"database", describeDatabase(options_.database)},
              {"verifier", verifier_ != nullptr}});
    return true;
}

void ServerApp::stop() {
    if (api_) api_->stop();
    if (serving_.joinable()) serving_.join();
    if (relay_) relay_->stop();
    api_.reset();
    relay_.reset();
}

int ServerApp::apiPort() const { return api_ ? api_->port() : 0; }
int ServerApp::relayPort() const { return relay_ ? relay_->port() : 0; }
