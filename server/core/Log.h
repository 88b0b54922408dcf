// Structured logs: one JSON object a line on standard error, with the time,
// the level, the event and its facts. Callers pass facts by name; nothing
// that a client sent as a secret, a ticket, a header or a body is ever one
// of them.
//
//   logEvent("info", "request", {{"method", "POST"}, {"path", "/v1/runs"}, {"status", 200}});
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>

using LogValue = std::variant<std::string, int64_t, double, bool>;
struct LogField {
    std::string name;
    LogValue value;
    LogField(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    LogField(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    LogField(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
    LogField(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    LogField(std::string n, size_t v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
    LogField(std::string n, double v) : name(std::move(n)), value(v) {}
    LogField(std::string n, bool v) : name(std::move(n)), value(v) {}
};

void logEvent(const char* level, const char* event, std::initializer_list<LogField> fields = {});
// Quiet: only warnings and errors (tests and benchmarks).
void setLogQuiet(bool quiet);
