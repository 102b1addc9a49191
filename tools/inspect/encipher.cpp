// zq-inspect encipher --data DIR (--login SEED | --game) FILE: prints as hex the bytes the client
// would put on the wire for FILE's bytes appended as one message stream: the login keystream from
// SEED, or the game stream with its key switching, with the key file of the install folder DIR.
#include "net/game_stream_cipher.h"
#include "net/key_material.h"
#include "net/login_stream.h"
#include "verbs.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

int run(const InspectArgs& input)
{
    InspectArgs args = input;
    std::string dir = takeOption(args, "--data");
    std::string seedText = takeOption(args, "--login");
    bool game = takeFlag(args, "--game");
    if (dir.empty()) return badArguments("encipher", "--data DIR is needed");
    if (game == !seedText.empty()) return badArguments("encipher", "give one of --login SEED and --game");
    long long seed = 0;
    if (!game && (!parseInteger(seedText, seed) || seed < 0 || seed > 0xFFFFFFFFll))
        return badArguments("encipher", "SEED must be a 32-bit number");
    if (args.size() != 1) return badArguments("encipher", "one FILE is needed");
    std::ifstream in(args[0], std::ios::binary);
    if (!in) return badArguments("encipher", "cannot read '" + args[0] + "'");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    if (NetKeys::loadFromInstallFolder(dir) != KeyFileStatus::Loaded) {
        std::fprintf(stderr, "zq-inspect encipher: no usable key file \"%s\" in %s\n", kKeyFileName, dir.c_str());
        return 1;
    }
    const NetKeyMaterial& keys = *NetKeys::current();
    if (game) {
        GameStreamCipher cipher;
        cipher.Init(true, static_cast<int>(keys.firstKey));
        int32_t underKey = 0;
        encipherGameStream(cipher, underKey, bytes.data(), bytes.size());
    } else {
        LoginStreamRegisters regs = deriveLoginStream(static_cast<uint32_t>(seed), keys);
        applyLoginStream(regs, keys, bytes.data(), bytes.data(), bytes.size());
    }
    for (size_t i = 0; i < bytes.size(); ++i)
        std::printf(i % 16 == 15 || i + 1 == bytes.size() ? "%02X\n" : "%02X ", bytes[i]);
    return 0;
}

ZqInspectVerb verb("encipher", "--data DIR (--login SEED | --game) FILE   the wire bytes of a message stream", run);

}  // namespace
