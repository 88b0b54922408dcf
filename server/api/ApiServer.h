// The HTTPS JSON API of docs/ONLINE.md on cpp-httplib: players and their
// secrets, runs and boards, the cloud record, quick match and invitations,
// /healthz and /metrics. Every handler checks what it is sent (types,
// ranges, sizes) before it reaches the store, answers 401 for any doubt
// about the secret, and keeps to the per-address and per-player rates.
//
//   ApiServer api(store, &verifier, metrics, options);
//   api.bind("127.0.0.1", 0);        // port() tells the one chosen
//   std::thread t([&] { api.serve(); });
//   ...
//   api.stop(); t.join();
#pragma once

#include <memory>
#include <string>

#include "server/core/Metrics.h"
#include "server/core/RateLimiter.h"
#include "server/core/RunVerifier.h"
#include "server/store/Store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

struct ApiOptions {
    // Both empty: plain HTTP, allowed only on a loopback address.
    std::string tlsCertificate;
    std::string tlsKey;
    RelayAddress relay;  // what pairings made here tell the players
    // A keep-alive connection holds its thread while it is open: room for
    // that many clients at once.
    int threads = 64;
    bool publicMetrics = false;
    double addressRate = 20, addressBurst = 60;
    double createRate = 1.0 / 60, createBurst = 10;
    double submitRate = 1, submitBurst = 10;
    double matchRate = 3, matchBurst = 10;
};

class ApiServer {
public:
    ApiServer(Store& store, RunVerifier* verifier, Metrics& metrics, ApiOptions options);
    ~ApiServer();

    // False with `error` set when the address cannot be used.
    bool bind(const std::string& host, int port, std::string* error);
    int port() const { return port_; }
    // Serves until stop(); call on a thread of its own.
    void serve();
    // Returns once serve() has begun, so that a stop() right after it is seen.
    void waitUntilServing();
    void stop();

private:
    struct Context;
    void routes();
    void handle(const httplib::Request& req, httplib::Response& res, bool authenticated,
                void (ApiServer::*handler)(Context&));
    void createPlayer(Context& c);
    void me(Context& c);
    void patchMe(Context& c);
    void submitRun(Context& c);
    void boardPage(Context& c);
    void runPage(Context& c);
    void getRecord(Context& c);
    void putRecord(Context& c);
    void quickMatch(Context& c);
    void pollMatch(Context& c);
    void leaveMatch(Context& c);
    void createInvite(Context& c);
    void joinInvite(Context& c);
    void answerMatch(Context& c, const MatchState& state);

    Store& store_;
    RunVerifier* verifier_;
    Metrics& metrics_;
    ApiOptions options_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    int listenSocket_ = -1;
    RateLimiter perAddress_, perAddressCreate_, perPlayerSubmit_, perPlayerMatch_;
};
