// plumvale-levels: the level designer's companion. Prints value pools and tile labels, checks
// level files before they ship, makes new levels, plays them with a bot to see how hard they are,
// sets their star thresholds from its play and charts the whole curve.

#include "engine/base/Log.h"
#include "levels/LevelCommands.h"

#include <iostream>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    // Every command reports its own findings; the game's diagnostic lines would only repeat them.
    pv::Log::SetSink([](pv::LogLevel, std::string_view) {});

    if (argc < 2) return pv::levels::BadUsage(std::cerr, "", "no command given");
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        pv::levels::PrintHelp(std::cout);
        return 0;
    }
    const pv::levels::Args args(argv + 2, argv + argc);
    if (command == "pool") return pv::levels::RunPool(args, std::cout, std::cerr);
    if (command == "check") return pv::levels::RunCheck(args, std::cout, std::cerr);
    if (command == "label") return pv::levels::RunLabel(args, std::cout, std::cerr);
    if (command == "stars") return pv::levels::RunStars(args, std::cout, std::cerr);
    if (command == "generate") return pv::levels::RunGenerate(args, std::cout, std::cerr);
    if (command == "generate-all") return pv::levels::RunGenerateAll(args, std::cout, std::cerr);
    if (command == "report") return pv::levels::RunReport(args, std::cout, std::cerr);
    if (command == "simulate") return pv::levels::RunSimulate(args, std::cout, std::cerr);
    if (command == "split-table") return pv::levels::RunSplitTable(args, std::cout, std::cerr);
    if (command == "calibrate") return pv::levels::RunCalibrate(args, std::cout, std::cerr);
    return pv::levels::BadUsage(std::cerr, "", "unknown command '" + std::string(command) + "'");
}
