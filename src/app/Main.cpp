#include "engine/base/Log.h"

int main() {
    pv::Logger log{"Plumvale"};
    log.Debug("starting");
    return 0;
}
