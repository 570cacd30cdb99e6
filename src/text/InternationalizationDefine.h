#pragma once
// Fixed English texts of the store, sharing and subscription paths, which do not go through the
// localization table. The game itself reads only ShareApp() and PlayStore().
//
// PlayStore() names this application's store page, so it needs the application identifier; the
// composition root hands it in once at start-up (SetApplicationIdentifier(host.AppId())).

#include <string>
#include <string_view>

namespace pv {

class InternationalizationDefine {
public:
    static constexpr const char* StrPlayGame = "Play";
    static constexpr const char* VideoLoadFail = "Sorry, a video isn't available at this time.";
    static constexpr const char* IAPInitFail = "Please check the network";
    static constexpr const char* ShareAppIOS = "Plumvale is so amazing! Try it";
    static constexpr const char* NoVideo = "No Video Available";
    static constexpr const char* ShareFail = "No File Or Application Found";
    static constexpr const char* ShareSubject = "Plumvale";
    static constexpr const char* appLink = "https://plumvale.example/get";
    static constexpr const char* InProduction = "In production";
    static constexpr const char* NextChallenge = "Next challenge at level ";
    static constexpr const char* SubScribeAndroid = "3-days free trial, then {0} per week";
    static constexpr const char* SubScribeIphone = "Then {0}/Week";
    static constexpr const char* IOSStore = "";

    static constexpr const char* kStoreDetailsAddress = "https://play.google.com/store/apps/details?id=";
    static constexpr const char* kDefaultApplicationIdentifier = "com.plumvale.game";

    // "Plumvale is so amazing! Try it: " followed by PlayStore().
    static std::string ShareApp();
    // The store's app-details address followed by the application identifier.
    static std::string PlayStore();

    // An empty identifier, or one that is not a package identifier, keeps the current one.
    static void SetApplicationIdentifier(std::string_view identifier);
    static const std::string& ApplicationIdentifier();
};

} // namespace pv
