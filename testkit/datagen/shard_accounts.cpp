/*
 * Keeps accounts with salted PBKDF2 password hashes in a line-based text file. Making an account
 * draws a random salt and derives the hash, writing stores both as hex, and reading turns them
 * back into bytes, so that a password check can repeat the derivation with the stored salt and
 * iteration count. A character line belongs to the account line before it, so the order of lines
 * matters. File functions return false on failure, with a message if the caller passes an error
 * string.
 */
#include "datagen/shard_accounts.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fstream>
#include <sstream>

namespace datagen {

namespace {

// Used only for new accounts: a check takes the count stored with the account, so changing this
// leaves existing hashes usable.
constexpr uint32_t kIterations = 20000;
constexpr size_t kSaltBytes = 16, kHashBytes = 32;
constexpr size_t kMaxCharacters = 5;

// Gives kHashBytes raw bytes, or an empty string when OpenSSL reports failure.
std::string derive(const std::string& password, const std::string& salt, uint32_t iterations)
{
    std::string out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          static_cast<int>(iterations), EVP_sha256(), static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return std::string();
    return out;
}

std::string hexOf(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // As unsigned char, bytes from 0x80 up stay positive, so the shift gives an index from 0 to
    // 15: 0xAF becomes "af".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

bool bytesOf(const std::string& hex, std::string& out)
{
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.empty() || hex.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

bool failLine(std::string* error, int line, const std::string& what)
{
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

}  // namespace

bool ShardAccount::accepts(const std::string& password) const
{
    // The length check also keeps a failed derivation, which is empty, from matching an empty
    // hash.
    if (iterations == 0 || hash.size() != kHashBytes) return false;
    std::string derived = derive(password, salt, iterations);
    // Sizes are compared first because CRYPTO_memcmp reads hash.size() bytes from both sides; its
    // time does not depend on where they differ.
    return derived.size() == hash.size() && CRYPTO_memcmp(derived.data(), hash.data(), hash.size()) == 0;
}

ShardAccount makeShardAccount(const std::string& name, const std::string& password, std::vector<std::string> characters)
{
    ShardAccount a;
    a.name = name;
    a.salt.assign(kSaltBytes, '\0');
    // Without random bytes the salt is emptied, which leaves the hash empty as well: accepts then
    // refuses every password and writeShardAccounts refuses the account.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(a.salt.data()), static_cast<int>(a.salt.size())) != 1) a.salt.clear();
    a.iterations = kIterations;
    a.hash = a.salt.empty() ? std::string() : derive(password, a.salt, a.iterations);
    a.characters = std::move(characters);
    return a;
}

bool writeShardAccounts(const std::string& path, const std::vector<ShardAccount>& accounts, std::string* error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    out << "# The test shard's accounts: account NAME SALT ITERATIONS PBKDF2-HMAC-SHA256, then its characters.\n";
    for (const ShardAccount& a : accounts) {
        if (a.salt.empty() || a.hash.empty()) {
            if (error) *error = "account " + a.name + " has no password hash";
            return false;
        }
        out << "account " << a.name << ' ' << hexOf(a.salt) << ' ' << a.iterations << ' ' << hexOf(a.hash) << '\n';
        for (const std::string& c : a.characters) out << "character " << c << '\n';
    }
    // Pushes out buffered text, so that a late write error shows in the stream state tested below.
    out.flush();
    if (!out && error) *error = "cannot write " + path;
    return static_cast<bool>(out);
}

bool readShardAccounts(const std::string& path, std::vector<ShardAccount>& out, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    // The old contents go only once the file is open. After a bad line, out holds what was read
    // before it.
    out.clear();
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream words(text);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        if (kind == "account") {
            ShardAccount a;
            std::string salt, hash;
            if (!(words >> a.name >> salt >> a.iterations >> hash) || !bytesOf(salt, a.salt) || !bytesOf(hash, a.hash) ||
                a.hash.size() != kHashBytes || a.iterations == 0)
                return failLine(error, line, "an account line is NAME SALT ITERATIONS HASH");
            if (findShardAccount(out, a.name)) return failLine(error, line, "account " + a.name + " comes twice");
            out.push_back(std::move(a));
        } else if (kind == "character") {
            std::string name;
            // The out.back() calls below need an account to attach the character to.
            if (out.empty()) return failLine(error, line, "a character before any account");
            if (!(words >> name) || name.size() > 29) return failLine(error, line, "a character line is NAME");
            if (out.back().characters.size() >= kMaxCharacters)
                return failLine(error, line, "an account has at most five characters");
            out.back().characters.push_back(name);
        } else {
            return failLine(error, line, "unknown line kind '" + kind + "'");
        }
    }
    return true;
}

// Names must match exactly, case included. The pointer leads into the vector, so it must not be
// used after the vector grows or is destroyed.
const ShardAccount* findShardAccount(const std::vector<ShardAccount>& accounts, const std::string& name)
{
    for (const ShardAccount& a : accounts)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace datagen
