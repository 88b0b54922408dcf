#include "server/core/Metrics.h"

void Metrics::countRequest(int status) {
    if (status >= 100 && status < 600) ++requests_[static_cast<size_t>(status - 100)];
}

std::string Metrics::render(int64_t queueLength) {
    std::string out;
    auto line = [&](const char* name, const char* type, const char* help, int64_t value) {
        out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + name + " " +
               std::to_string(value) + "\n";
    };
    out +=
        "# HELP lumivale_requests_total HTTP requests answered, by status.\n"
        "# TYPE lumivale_requests_total counter\n";
    for (size_t i = 0; i < requests_.size(); ++i)
        if (const int64_t count = requests_[i])
            out +=
                "lumivale_requests_total{status=\"" + std::to_string(i + 100) + "\"} " + std::to_string(count) + "\n";
    line("lumivale_runs_verified_total", "counter", "Runs whose replay verified.", runsVerified);
    line("lumivale_runs_refused_total", "counter", "Runs whose replay was refused.", runsRefused);
    line("lumivale_rate_limited_total", "counter", "Requests answered 429.", rateLimited);
    line("lumivale_match_queue_length", "gauge", "Players waiting for a quick match.", queueLength);
    line("lumivale_relay_sessions", "gauge", "Relay sessions with both players connected.", relaySessions);
    line("lumivale_relay_connections", "gauge", "Connections to this relay.", relayConnections);
    line("lumivale_relay_dropped_total", "counter", "Relay messages dropped.", relayDropped);
    line("lumivale_races_recorded_total", "counter", "Race results stored by this relay.", racesRecorded);
    line("lumivale_races_refused_total", "counter", "Finishes sooner than the maze can be run.", racesRefused);
    return out;
}
