// zq-testshard: the test shard as a command. It listens on 127.0.0.1, writes the port it got
// (to stdout and, with --port-file, to a file), plays one scenario and exits 0 when every step
// passed, 1 otherwise, printing the transcript. With --serve it is the serving shard
// (serving_shard.h): a login and a game server that play the log-in road into the demo world for one
// log-in after another until it is stopped, letting in the accounts of the install's accounts file.
#include "datagen/keyfile_writer.h"
#include "shard/login_road.h"
#include "shard/ping_responder.h"
#include "shard/serving_shard.h"
#include "shard/test_shard.h"
#include "shard/world_fill.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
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

// Gives back 2 so that a caller can end with return usage(): a refused command line then exits
// with another code than the 1 of a failed scenario or set-up.
int usage()
{
    std::fprintf(stderr,
                 "usage: zq-testshard --data DIR [--scenario FILE | --world-fill | --world-play [--stand X,Y,Z]]\n"
                 "                    [--port N] [--port-file FILE]\n"
                 "  DIR holds the key file zqkeys.dat (zq-datagen keyfile DIR/zqkeys.dat writes one)\n"
                 "  --world-fill  a game connection without log-in that fills the demo island with items and\n"
                 "                mobiles, then waits up to ten minutes for the client to leave\n"
                 "                (for zq --world X,Y,Z --world-server PORT)\n"
                 "  --world-play  the same fill, then the demo world played (steps, speech, uses, lifts,\n"
                 "                drops and trades answered) until the client leaves; the player stands at\n"
                 "                the demo's place in the village, or at X,Y,Z with --stand (give the\n"
                 "                client the same place with --world)\n"
                 "       zq-testshard --data DIR --serve [--port N] [--game-port M] [--ping-port P]\n"
                 "                    [--port-file FILE]\n"
                 "  --serve       a login server on N and a game server on M (0 or none: free ports) that\n"
                 "                play the log-in road into the demo island for any number of log-ins, one\n"
                 "                after another, waiting for the player at every step as long as it likes,\n"
                 "                and then play the demo world (steps, speech, clicks and uses answered)\n"
                 "                for as long as the client stays, until the shard is stopped (SIGINT or\n"
                 "                SIGTERM); DIR also\n"
                 "                holds shard-accounts.txt (zq-datagen demo writes one): the accounts and\n"
                 "                characters it lets in (others get the refusal 0x82; the accounts\n"
                 "                refuse-82-N, refuse-full and refuse-53-N, any password, get the\n"
                 "                refusal they name: see testkit/shard/README.md); its shard\n"
                 "                answers the shard ping on UDP port P (0 or none: a free port; the client\n"
                 "                binds 12000 itself, so its ShardPingPort must name P)\n");
    return 2;
}

// Returns only when something fails before serving begins, with 1; otherwise it sleeps while the
// threads of the shard and the ping responder do the work. The accounts, both servers and the ping
// socket are ready before the ports are announced, so whoever waits for that can connect at once.
int serve(const datagen::KeyFileValues& keys, const std::string& data, unsigned long port, unsigned long gamePort,
          unsigned long pingPort, const std::string& portFile)
{
    auto accounts = std::make_shared<std::vector<datagen::ShardAccount>>();
    std::string why;
    const std::string accountsPath = data + "/" + datagen::kShardAccountsFileName;
    if (!datagen::readShardAccounts(accountsPath, *accounts, &why)) {
        std::fprintf(stderr, "zq-testshard: no usable accounts file %s: %s\n", accountsPath.c_str(), why.c_str());
        return 1;
    }
    shard::ServingShard serving(keys, accounts);
    // Set before start, as the server threads call it from then on. ServingShard::say holds a
    // mutex around the call, so two lines cannot mix; the flush keeps a line from sitting in the
    // buffer when stdout is a pipe or a file.
    serving.report = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    if (!serving.start(static_cast<uint16_t>(port), static_cast<uint16_t>(gamePort))) {
        std::fprintf(stderr, "zq-testshard: cannot listen on ports %lu and %lu\n", port, gamePort);
        return 1;
    }
    shard::PingResponder ping;
    // The return on failure destroys serving, whose destructor stops and joins the server threads
    // already running.
    if (!ping.start(platform::kLoopbackAddress, static_cast<uint16_t>(pingPort))) {
        std::fprintf(stderr, "zq-testshard: cannot answer pings on UDP port %lu\n", pingPort);
        return 1;
    }
    std::printf("listening on port %u (login server), game server on port %u, pings on UDP port %u\n",
                serving.loginPort(), serving.gamePort(), ping.port());
    std::fflush(stdout);
    if (!portFile.empty()) {
        // Written under a temporary name and then renamed, so that a script polling for the file
        // does not read it half written. The unnamed ofstream closes at the end of its statement,
        // before the rename. Only the login server's port is written; the client learns the game
        // server's on the log-in road.
        std::string tmp = portFile + ".tmp";
        std::ofstream(tmp) << serving.loginPort() << "\n";
        std::rename(tmp.c_str(), portFile.c_str());
    }
    // It serves until the process is stopped.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

// Exits with 2 for a command line it refuses, 1 for a file, port or scenario that fails and 0 for
// a scenario that passed. The options, the key file and the scenario text are checked before a
// port is opened.
int main(int argc, char** argv)
{
    std::string data, scenarioPath, portFile;
    // Wider than a port, so that the range check after the loop sees the number as typed: 70000 is
    // refused there, where a cast to uint16_t would have made it 4464.
    unsigned long port = 0, gamePort = 0, pingPort = 0;
    bool worldFill = false, serving = false, worldPlay = false, standGiven = false;
    int standX = datagen::demoworld::kStandX, standY = datagen::demoworld::kStandY, standZ = datagen::demoworld::kStandZ;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The options without a value come first, since the check after them demands a next
        // argument and would refuse --serve as the last word.
        if (a == "--world-fill" || a == "--serve" || a == "--world-play") {
            (a == "--serve" ? serving : a == "--world-play" ? worldPlay : worldFill) = true;
            continue;
        }
        // Each option from here on takes a value, so the branches can read argv[++i] without
        // testing again; --port as the last word ends here.
        if (i + 1 >= argc) return usage();
        if (a == "--data") data = argv[++i];
        else if (a == "--scenario") scenarioPath = argv[++i];
        else if (a == "--port-file") portFile = argv[++i];
        else if (a == "--port") port = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--game-port") gamePort = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--ping-port") pingPort = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--stand") {
            // The extra %c catches anything after the third number: 10,20,5 converts three fields
            // and passes, while 10,20,5x converts four and 10,20 two, and both are refused. X and
            // Y must fit 16 unsigned bits and Z a signed byte.
            char tail = 0;
            if (std::sscanf(argv[++i], "%d,%d,%d%c", &standX, &standY, &standZ, &tail) != 3 || standX < 0 ||
                standY < 0 || standX > 0xFFFF || standY > 0xFFFF || standZ < -128 || standZ > 127)
                return usage();
            standGiven = true;
        } else return usage();
    }
    // A scenario file, --world-fill, --world-play and --serve each choose what is played, so no
    // two go together; --stand needs --world-play.
    if (data.empty() || port > 65535 || gamePort > 65535 || pingPort > 65535 || ((worldFill || worldPlay) && !scenarioPath.empty()) || (worldFill && worldPlay) ||
        (serving && (worldFill || worldPlay || !scenarioPath.empty())) || (standGiven && !worldPlay))
        return usage();

    datagen::KeyFileValues keys;
    if (!datagen::readKeyFile(data + "/" + datagen::kKeyFileName, keys)) {
        std::fprintf(stderr, "zq-testshard: no usable key file %s/%s\n", data.c_str(), datagen::kKeyFileName);
        return 1;
    }
    if (serving) return serve(keys, data, port, gamePort, pingPort, portFile);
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
    if (worldFill) {
        // 600000 ms is the ten minutes named in the usage text.
        scenario = shard::demoWorldScenario(600000);
    } else if (worldPlay) {
        shard::DemoPlayerPlan player;
        player.x = standX;
        player.y = standY;
        player.z = standZ;
        player.facing = 2;
        scenario = shard::demoWorldPlayScenario(player);
    }
    else if (!shard::parseScenario(text, scenario, error)) {
        std::fprintf(stderr, "zq-testshard: %s\n", error.c_str());
        return 1;
    }
    shard::TestShard server(keys);
    if (!server.listen(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "zq-testshard: cannot listen on port %lu\n", port);
        return 1;
    }
    // Announced and flushed before run, which blocks until the scenario ends: the client needs the
    // port first, and with port 0 only server.port() tells which one was given.
    std::printf("listening on port %u\n", server.port());
    std::fflush(stdout);
    if (!portFile.empty()) {
        std::string tmp = portFile + ".tmp";
        std::ofstream(tmp) << server.port() << "\n";
        std::rename(tmp.c_str(), portFile.c_str());
    }
    bool ok = server.run(scenario);
    for (const std::string& line : server.transcript()) std::printf("%s\n", line.c_str());
    // On a pass the format has no %s, and printf ignores the extra argument.
    std::printf(ok ? "scenario passed\n" : "scenario failed: %s\n", server.failure().c_str());
    return ok ? 0 : 1;
}
