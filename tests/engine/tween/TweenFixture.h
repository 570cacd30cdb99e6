/*
 * Gives a tween test its own engine and node, advances them by chosen frame times, and records log
 * output for as long as the fixture lives.
 */
#pragma once
// An engine with one node to animate, stepped by hand.

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv::test {

class TweenFixture : public ::testing::Test {
protected:
    TweenFixture() {
        Log::SetSink([this](LogLevel, std::string_view line) { logLines.emplace_back(line); });
    }
    // The sink captures this, so it is replaced before logLines is destroyed.
    ~TweenFixture() override { Log::SetSink({}); }

    // One frame of `dt` seconds.
    void Step(float dt) { engine.Tick(dt); }
    void Steps(int count, float dt) {
        for (int i = 0; i < count; ++i)
            engine.Tick(dt);
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> logLines;
    Engine engine;
    // Members initialise in declaration order, so the engine exists before this node is created.
    Node* node = Node::Create("Animated");
};

} // namespace pv::test
