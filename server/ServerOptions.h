// lumivale-server's command line, one table for --help and the man page.
#pragma once

#include <string>

#include "server/api/ApiServer.h"
#include "server/relay/Relay.h"

struct ServerOptions {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8787;
    std::string database;  // empty: sqlite:DATA_DIR/server.db
    std::string dataDir;
    ApiOptions api;
    RelayOptions relay;
    int dbConnections = 0;  // 0: as many as threads, at most 16
    bool quiet = false;
};

// Parses argv; returns -1 to go on, or the exit status (0 after --help or
// --version, 2 for a usage error, with the message printed).
int parseServerOptions(int argc, char** argv, ServerOptions& options);
