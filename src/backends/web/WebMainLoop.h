#pragma once
// The browser's frame loop: the page calls the game once per animation frame (in step with the
// display), and the game hands control back after each frame instead of looping itself, so the page
// stays responsive and nothing needs to unwind the stack to yield.
//
//     WebMainLoop::Run([&](double seconds) { return host->Frame(seconds); });   // never returns
//
// `seconds` is the real time since the previous frame (0 for the first). When the frame answers
// false the loop stops for good.

#include <functional>

namespace pv {

class WebMainLoop {
public:
    using Frame = std::function<bool(double seconds)>;

    // Starts the loop and leaves main without returning to it: objects on main's stack live on.
    [[noreturn]] static void Run(Frame frame);
};

} // namespace pv
