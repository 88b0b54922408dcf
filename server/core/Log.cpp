#include "server/core/Log.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include <json/json.h>

namespace {
std::mutex logMutex;
bool quiet = false;
}  // namespace

void setLogQuiet(bool q) { quiet = q; }

void logEvent(const char* level, const char* event, std::initializer_list<LogField> fields) {
    if (quiet && std::strcmp(level, "info") == 0) return;
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[40];
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    Json::Value line(Json::objectValue);
    line["time"] = stamp;
    line["level"] = level;
    line["event"] = event;
    for (const LogField& f : fields) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int64_t>)
                    line[f.name] = Json::Int64(v);
                else
                    line[f.name] = v;
            },
            f.value);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    const std::string text = Json::writeString(builder, line);
    std::lock_guard<std::mutex> lock(logMutex);
    std::fprintf(stderr, "%s\n", text.c_str());
}
