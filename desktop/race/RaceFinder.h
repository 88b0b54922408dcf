// Finds races hosted on the local network while the race page is open: it
// sends a small query to one address (a broadcast address, or loopback in
// tests) once a second, and lists the hosts that answer.
//
//   RaceFinder finder;
//   finder.start("255.255.255.255", kRaceDefaultPort);   // the page opened
//   ... every frame: finder.poll();   finder.races() ...
//   finder.stop();                                       // the page closed
//
// Nothing is sent while it is stopped. Answers are outside input: only
// well-formed answers of this protocol version are listed, at most
// kMaxRaces of them, and a host that stops answering drops off the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/race/RaceClock.h"

class RaceFinder {
public:
    static constexpr size_t kMaxRaces = 16;
    // On the race's clock (RaceClock.h), in milliseconds.
    static constexpr RaceTime kQueryInterval = 1000;
    // A race not heard of for this long is taken off the list.
    static constexpr RaceTime kForgetAfter = 3500;

    struct Race {
        std::string name;
        std::string address;  // dotted IPv4
        uint16_t port = 0;
        bool open = false;
        RaceTime heard = 0;
    };

    RaceFinder();
    ~RaceFinder();
    RaceFinder(const RaceFinder&) = delete;
    RaceFinder& operator=(const RaceFinder&) = delete;

    // `address` is a numeric IPv4 address; false when it is not one or no
    // socket could be opened.
    bool start(const std::string& address, uint16_t port);
    void stop();
    bool isRunning() const { return socket_ >= 0; }
    void poll();
    const std::vector<Race>& races() const { return races_; }
    // Queries sent since start (tests bound their traffic with it).
    int queriesSent() const { return queries_; }

private:
    void query();

    int socket_ = -1;
    uint32_t targetHost_ = 0;
    uint16_t targetPort_ = 0;
    RaceTime nextQuery_ = 0;
    std::vector<Race> races_;
    int queries_ = 0;
};
