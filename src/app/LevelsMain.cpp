// plumvale-levels: the level designer's companion. Prints value pools and tile labels, checks
// level files before they ship, makes new levels, plays them with a bot to see how hard they are
// and sets their star thresholds from its play.

#include "engine/base/Log.h"
#include "levels/LevelCommands.h"

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    // Every command reports its own findings; the game's diagnostic lines would only repeat them.
    pv::Log::SetSink([](pv::LogLevel, std::string_view) {});

    if (argc < 2) {
        pv::levels::PrintUsage(std::cerr);
        return 2;
    }
    const std::string_view command = argv[1];
    const pv::levels::Args args(argv + 2, argv + argc);
    if (command == "pool") return pv::levels::RunPool(args, std::cout, std::cerr);
    if (command == "check") return pv::levels::RunCheck(args, std::cout, std::cerr);
    if (command == "label") return pv::levels::RunLabel(args, std::cout, std::cerr);
    if (command == "stars") return pv::levels::RunStars(args, std::cout, std::cerr);
    if (command == "generate") return pv::levels::RunGenerate(args, std::cout, std::cerr);
    if (command == "simulate") return pv::levels::RunSimulate(args, std::cout, std::cerr);
    if (command == "calibrate") return pv::levels::RunCalibrate(args, std::cout, std::cerr);
    pv::levels::PrintUsage(std::cerr);
    return 2;
}
