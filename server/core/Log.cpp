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
    const size_t secondsEnd = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(stamp + secondsEnd, sizeof stamp - secondsEnd, ".%03dZ", static_cast<int>(ms));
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
