#pragma once
// What the game tells the page it runs in (web/plumvale.js): the first frame drawn and each scene
// it shows, so the page can hide its loading bar, resolve `plumvale.ready` and note its timings.
// The page sets up the rest before the game starts: the data folder, kept in IndexedDB, and the
// browser's language as LANG.
//
//     WebPage::Prepare();                 // before the window opens
//     WebPage::ShowedScene("Game");       // after a frame that showed it

#include <string>

namespace pv {

class WebPage {
public:
    // Where the page keeps the player's data (mounted and filled from IndexedDB before main).
    static constexpr const char* kDataFolder = "/data";
    // Where the page's preloaded data (levels, tables, pictures, sounds, fonts) lies.
    static constexpr const char* kResourceFolder = "/assets";

    // SDL settings the browser needs: WebGL drawing (no graphics device is visible from the page,
    // which would otherwise mean SDL's software rasteriser), touches not doubled as mouse clicks.
    static void Prepare();
    // After each frame: the scene on screen. The page hears of the first frame and of each change.
    static void ShowedScene(const std::string& scene);
};

} // namespace pv
