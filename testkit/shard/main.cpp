// zq-testshard: the test shard as a command. It listens on 127.0.0.1, writes the port it got
// (to stdout and, with --port-file, to a file), plays one scenario and exits 0 when every step
// passed, 1 otherwise, printing the transcript.
#include "datagen/keyfile_writer.h"
#include "shard/test_shard.h"
#include "shard/world_fill.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Without a scenario file: a login connection that reads the account log-in and answers it with
// a log-in denial, then waits for the client to go.
constexpr const char* kDefaultScenario = R"(accept
seed
login
expect 0x80
send 82 00
)";

int usage()
{
    std::fprintf(stderr,
                 "usage: zq-testshard --data DIR [--scenario FILE | --world-fill] [--port N] [--port-file FILE]\n"
                 "  DIR holds the key file zqkeys.dat (zq-datagen keyfile DIR/zqkeys.dat writes one)\n"
                 "  --world-fill  a game connection without log-in that fills the demo island with items and\n"
                 "                mobiles, then waits up to ten minutes for the client to leave\n"
                 "                (for zq --world X,Y,Z --world-server PORT)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string data, scenarioPath, portFile;
    unsigned long port = 0;
    bool worldFill = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--world-fill") {
            worldFill = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        if (a == "--data") data = argv[++i];
        else if (a == "--scenario") scenarioPath = argv[++i];
        else if (a == "--port-file") portFile = argv[++i];
        else if (a == "--port") port = std::strtoul(argv[++i], nullptr, 10);
        else return usage();
    }
    if (data.empty() || port > 65535 || (worldFill && !scenarioPath.empty())) return usage();

    datagen::KeyFileValues keys;
    if (!datagen::readKeyFile(data + "/" + datagen::kKeyFileName, keys)) {
        std::fprintf(stderr, "zq-testshard: no usable key file %s/%s\n", data.c_str(), datagen::kKeyFileName);
        return 1;
    }
    std::string text = kDefaultScenario;
    if (!scenarioPath.empty()) {
        std::ifstream in(scenarioPath);
        if (!in) {
            std::fprintf(stderr, "zq-testshard: cannot read %s\n", scenarioPath.c_str());
            return 1;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    shard::Scenario scenario;
    std::string error;
    if (worldFill) scenario = shard::demoWorldScenario(600000);
    else if (!shard::parseScenario(text, scenario, error)) {
        std::fprintf(stderr, "zq-testshard: %s\n", error.c_str());
        return 1;
    }
    shard::TestShard server(keys);
    if (!server.listen(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "zq-testshard: cannot listen on port %lu\n", port);
        return 1;
    }
    std::printf("listening on port %u\n", server.port());
    std::fflush(stdout);
    if (!portFile.empty()) {
        std::string tmp = portFile + ".tmp";
        std::ofstream(tmp) << server.port() << "\n";
        std::rename(tmp.c_str(), portFile.c_str());
    }
    bool ok = server.run(scenario);
    for (const std::string& line : server.transcript()) std::printf("%s\n", line.c_str());
    std::printf(ok ? "scenario passed\n" : "scenario failed: %s\n", server.failure().c_str());
    return ok ? 0 : 1;
}
