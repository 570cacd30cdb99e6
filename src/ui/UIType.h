#pragma once
// The choices a window template makes about itself. The numbers are what templates store.

namespace pv {

// What the back key does to the window on top.
enum class WindowEscapeType {
    None = 0,  // stays open: the back key stops here
    Close = 1, // closes
};

// How a window comes in and goes out.
enum class PanelShowType {
    None = 0,
    InOutBack = 1, // drops in from above, overshooting at both ends
    Largen = 2,    // grows from a third of its size while fading in
    Spread = 3,    // unfolds sideways from a sliver
    Fade = 4,
};

// Kept on every window for the designers' benefit; the code never branches on it.
enum class UIType {
    Dialog = 0,
    Panel = 1,
};

} // namespace pv
