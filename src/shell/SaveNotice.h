#pragma once
// Tells the player, with a short toast, what happened to their saved data when it matters to them:
// once a run when a damaged file was set aside and what it held was saved into a fresh one, and
// once each time saving starts to fail (a full disk) until it works again. The stores report here;
// the toast waits until there is a game to show it over, in the player's language.
//
//     SaveNotice::SavingFailed(SaveNotice::Store::Preferences);   // the first refused write
//     SaveNotice::SavingWorks(SaveNotice::Store::Preferences);    // everything held back is written

#include <set>
#include <string>
#include <vector>

namespace pv {

class SaveNotice {
public:
    enum class Store { Preferences, LevelResults };

    // A store refused a write. The first store to fail after all worked shows the toast.
    static void SavingFailed(Store store);
    // A store wrote everything it held back.
    static void SavingWorks(Store store);
    // A damaged file of the player's data was set aside and its readable part kept; once a run.
    static void DataRepaired();

    // Whether some store is failing now.
    static bool Failing();
    // A fresh run: nothing failing, nothing told, nothing waiting.
    static void Reset();

private:
    // Shows the text of `key` now when the game can, else at the first frame it can.
    static void Show(const char* key);
    static bool CanShow();
    static void ShowWaiting();

    static inline std::set<Store> s_failing;
    static inline bool s_toldRepaired = false;
    static inline std::vector<std::string> s_waiting;
    static inline bool s_polling = false;
};

} // namespace pv
