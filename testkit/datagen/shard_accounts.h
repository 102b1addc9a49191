// The test shard's accounts file ("shard-accounts.txt" in an install folder): the accounts the
// serving shard lets in and the characters of each. Passwords are never kept in clear text: each
// account line carries a random salt and the PBKDF2-HMAC-SHA256 of the password with it.
//
//   # comment
//   account NAME SALT-HEX ITERATIONS HASH-HEX
//   character NAME            (a character of the account above; at most five)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

constexpr const char* kShardAccountsFileName = "shard-accounts.txt";
// The demo install's account (the README names it).
constexpr const char* kDemoAccountName = "demo";
constexpr const char* kDemoAccountPassword = "sesame";
constexpr const char* kDemoCharacterName = "Wanderer";

struct ShardAccount {
    std::string name;
    std::string salt;  // bytes
    uint32_t iterations = 0;
    std::string hash;  // bytes
    std::vector<std::string> characters;

    // True when the password is the account's.
    bool accepts(const std::string& password) const;
};

// An account with a fresh random salt for the password.
ShardAccount makeShardAccount(const std::string& name, const std::string& password,
                              std::vector<std::string> characters);

bool writeShardAccounts(const std::string& path, const std::vector<ShardAccount>& accounts, std::string* error);
// False with the line and what is wrong in error; names hold no blanks; at most five characters.
bool readShardAccounts(const std::string& path, std::vector<ShardAccount>& out, std::string* error);

// The account of that name, or null.
const ShardAccount* findShardAccount(const std::vector<ShardAccount>& accounts, const std::string& name);

}  // namespace datagen
