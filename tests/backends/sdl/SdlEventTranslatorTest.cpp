/*
 * Feeds hand-made SDL events to the translator and checks what the engine receives. Pointer events
 * are queued in the engine's input and collected by starting an input frame; text, editing keys
 * and size changes go to handlers; focus and minimising pause the engine. The translator remembers
 * presses, focus and window size between events, so the order of events matters. SDL is never
 * started: the events are plain structs.
 */
#include "backends/sdl/SdlEventTranslator.h"

#include "engine/scene/Engine.h"
#include "engine/ui/Screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace pv {
namespace {

// Motion and button events use different members of SDL's event union, so the type decides which
// one is filled.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, unlike the mouse, which comes in
// window points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Key(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// The kind is used as an index, so these words must stay in the order of the enum's values. Each
// event ends in a space, which the expected texts have to include.
std::string Describe(const std::vector<RawPointerEvent>& events) {
    std::string out;
    for (const auto& e : events) {
        static const char* kinds[] = {"down", "move", "up", "scroll", "cancel"};
        out += std::string(kinds[static_cast<int>(e.kind)]) + "(" +
               std::to_string(static_cast<int>(e.screen.x)) + "," +
               std::to_string(static_cast<int>(e.screen.y)) + ") ";
    }
    return out;
}

// Keeps every call in order, so a pause reported twice shows up as an extra entry.
class PauseProbe : public Component {
public:
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
    std::vector<bool> calls;
};

class SdlEventTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A HiDPI window: 270 x 480 points on 540 x 960 pixels; the canvas maps points.
        events.SetWindowSize({270, 480, 540, 960});
    }
    // Handles the events, then begins one input frame and returns the pointer events it delivers.
    // One call is therefore one frame for key states as well. Handle has to answer true each time,
    // so a quit event cannot be sent through here.
    std::string Feed(const std::vector<SDL_Event>& list) {
        for (const auto& e : list)
            EXPECT_TRUE(events.Handle(e));
        return Describe(engine.GetInput().BeginFrame());
    }
    // Declared before the translator, which is built from it and must be destroyed first.
    Engine engine;
    SdlEventTranslator events{engine};
};

// All cases run through the same translator, so each must leave no press behind for the next.
// Fingers scale by the 270 x 480 points and not by the pixels: (0.5, 0.25) becomes (135, 120).
TEST_F(SdlEventTranslatorTest, PointerEventsArriveInWindowPoints) {
    const struct {
        const char* what;
        std::vector<SDL_Event> in;
        std::string out;
    } cases[] = {
        {"mouse press, drag, release",
         {Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), Mouse(SDL_MOUSEMOTION, 15, 25),
          Mouse(SDL_MOUSEBUTTONUP, 15, 25)},
         "down(10,20) move(15,25) up(15,25) "},
        {"no hover without a press, right button ignored",
         {Mouse(SDL_MOUSEMOTION, 15, 25), Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, 0, SDL_BUTTON_RIGHT)},
         ""},
        {"touch reported twice: the finger counts, its mouse copy not",
         {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), Mouse(SDL_MOUSEBUTTONDOWN, 135, 120, SDL_TOUCH_MOUSEID),
          Finger(SDL_FINGERUP, 7, 0.5f, 0.5f)},
         "down(135,120) up(135,240) "},
        {"second finger ignored, also after the first lifts",
         {Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f),
          Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f), Finger(SDL_FINGERUP, 1, 0.1f, 0.1f),
          Finger(SDL_FINGERMOTION, 2, 0.7f, 0.7f), Finger(SDL_FINGERUP, 2, 0.7f, 0.7f),
          Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), Finger(SDL_FINGERUP, 3, 0.5f, 0.5f)},
         "down(27,48) up(27,48) down(135,240) up(135,240) "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Feed(c.in), c.out) << c.what;
}

TEST_F(SdlEventTranslatorTest, BackKeyAndText) {
    std::string typed;
    int backspaces = 0, enters = 0;
    events.SetHandlers(
        {[&](const std::string& t) { typed += t; }, [&] { ++backspaces; }, [&] { ++enters; }, {}});
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // One multi-byte UTF-8 character and one ASCII letter, to show that the text arrives
    // unchanged.
    std::strcpy(text.text.text, "李a");
    // Escape stands for the back key on a desktop; SDLK_AC_BACK, used further down, is the one
    // Android sends.
    Feed({Key(SDLK_ESCAPE), Key(SDLK_ESCAPE, true), text, Key(SDLK_BACKSPACE), Key(SDLK_RETURN)});
    EXPECT_TRUE(engine.GetInput().BackKeyDown());
    EXPECT_EQ(typed, "李a");
    EXPECT_EQ(backspaces, 1);
    EXPECT_EQ(enters, 1);
    // An empty list still begins a frame, and the back key counts as down for one frame only.
    Feed({});
    EXPECT_FALSE(engine.GetInput().BackKeyDown());
    Feed({Key(SDLK_AC_BACK)});
    EXPECT_TRUE(engine.GetInput().BackKeyDown());
}

TEST_F(SdlEventTranslatorTest, MinimiseAndFocusPauseOnceAndCancelAPress) {
    auto* probe = Node::Create("probe")->AddComponent<PauseProbe>();
    // Losing focus cancels the open press at its last position. Minimising then adds nothing, and
    // the later release is dropped because no press is left to end.
    EXPECT_EQ(Feed({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), Window(SDL_WINDOWEVENT_FOCUS_LOST),
                    Window(SDL_WINDOWEVENT_MINIMIZED), Mouse(SDL_MOUSEBUTTONUP, 10, 10)}),
              "down(10,10) cancel(10,10) ");
    EXPECT_TRUE(engine.ApplicationPaused());
    // Focus and minimising are tracked apart, and the engine goes on only when both are in order
    // again.
    Feed({Window(SDL_WINDOWEVENT_RESTORED)}); // still without focus
    EXPECT_TRUE(engine.ApplicationPaused());
    Feed({Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_FALSE(engine.ApplicationPaused());
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
}

TEST_F(SdlEventTranslatorTest, ResizeMeasuresAgainAndCloseEnds) {
    SdlWindowSize seen;
    // The event made by Window carries no size, so the new one can only come from this probe.
    events.SetSizeProbe([] { return SdlWindowSize{400, 300, 800, 600}; });
    events.SetHandlers({{}, {}, {}, [&](const SdlWindowSize& s) { seen = s; }});
    Feed({Window(SDL_WINDOWEVENT_SIZE_CHANGED)});
    EXPECT_EQ(seen.pixelsWidth, 800);
    // Half of 400 x 300 points, not of the 800 x 600 pixels.
    EXPECT_EQ(Feed({Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)}),
              "down(200,150) "); // fingers scale with the window
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // False is the sign to end the program.
    EXPECT_FALSE(events.Handle(quit));
}

TEST_F(SdlEventTranslatorTest, LostWindowPixelsAskForAWholeFrame) {
    SDL_Event targets{}, device{};
    targets.type = SDL_RENDER_TARGETS_RESET;
    device.type = SDL_RENDER_DEVICE_RESET;
    const struct {
        const char* what;
        SDL_Event event;
        bool lost;
    } cases[] = {{"exposed", Window(SDL_WINDOWEVENT_EXPOSED), true},
                 {"resized", Window(SDL_WINDOWEVENT_SIZE_CHANGED), true},
                 {"render targets reset", targets, true},
                 {"render device reset", device, true},
                 {"focus gained", Window(SDL_WINDOWEVENT_FOCUS_GAINED), false},
                 {"moved", Window(SDL_WINDOWEVENT_MOVED), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is shared by the whole process and keeps growing, so only the difference
        // over one event can be checked.
        const std::uint64_t before = Screen::Exposures();
        Feed({c.event});
        EXPECT_EQ(Screen::Exposures() - before, c.lost ? 1u : 0u);
    }
}

} // namespace
} // namespace pv
