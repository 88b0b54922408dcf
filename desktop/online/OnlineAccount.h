// The player's anonymous account at the games service: an id and a random
// secret the service hands out at the first sign-in, kept in the platform
// store (one account per service address) and shown only when the player
// exports it, as the transfer code "ID.SECRET" or a file holding it.
//
//   OnlineAccount account(client, store);
//   account.signIn(name, country, [&](OnlineAccount::Result r) { ... });
//   account.rename("Mina", [](OnlineAccount::Result) {});
//   std::string code = account.transferCode();          // "" without an account
//   account.importCode(typed, [&](OnlineAccount::Result r, const std::string& name) { ... });
//
// Signing in makes the account when there is none (POST /v1/players) and
// otherwise asks the service whether it still takes the secret (GET
// /v1/me). A service that no longer knows it (401) gets a new account, as
// a first sign-in does. While the service cannot be reached an account
// already made counts as signed in (what it sends waits and is sent later);
// one that was never made cannot sign in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "desktop/online/OnlineClient.h"

class PlatformStore;

class OnlineAccount {
public:
    enum class Result {
        SignedIn,     // the service took the account (made now or before)
        Offline,      // not reached; an account is kept for later
        NoAccount,    // not reached, and there is no account yet
        BadName,      // the service refused the name
        BadCode,      // a transfer code of no account
        RateLimited,  // asked too often; try later
    };
    struct Identity {
        std::string id;
        std::string secret;
    };

    OnlineAccount(OnlineClient& client, PlatformStore& store);

    bool hasAccount() const { return identity_.has_value(); }
    const std::string& playerId() const;
    // Reads the account of the client's service from the store and gives
    // the client its credentials.
    void load();

    void signIn(const std::string& name, const std::string& country, std::function<void(Result)> done);
    void rename(const std::string& name, std::function<void(Result)> done);
    // "ID.SECRET"; "" without an account.
    std::string transferCode() const;
    // Takes the account of a transfer code once the service knows it; done
    // gets the account's name.
    void importCode(const std::string& code, std::function<void(Result, const std::string&)> done);

    // The id and secret of a code as typed (spaces, dashes, line breaks and
    // capitals allowed), when it has the form of one.
    static std::optional<Identity> parseCode(const std::string& typed);
    // The code as shown to the player: the secret in groups of eight.
    static std::string shownCode(const std::string& code);

    // The transfer file: the code with a line saying what it is, readable by
    // its owner only, replaced atomically. Reading takes the first line that
    // holds a code; nullopt when the file is missing, too large or holds none.
    static bool writeTransferFile(const std::string& path, const std::string& code, const std::string& server);
    static std::optional<std::string> readTransferFile(const std::string& path);

private:
    std::string storeKey() const;
    void guardStore();
    void keep(const Identity& identity);
    void create(const std::string& name, const std::string& country, std::function<void(Result)> done);

    OnlineClient& client_;
    PlatformStore& store_;
    std::optional<Identity> identity_;
};
