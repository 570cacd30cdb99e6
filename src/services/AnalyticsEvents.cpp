#include "services/AnalyticsEvents.h"

namespace pv {

const char* AnalyticsEventName(AnalyticsEvents event) {
    switch (event) {
    case AnalyticsEvents::AdClick:
        return "AdClick";
    case AnalyticsEvents::AdView:
        return "AdView";
    case AnalyticsEvents::PassLevel10:
        return "PassLevel10";
    case AnalyticsEvents::PassLevel30:
        return "PassLevel30";
    case AnalyticsEvents::UserLevel4:
        return "UserLevel4";
    case AnalyticsEvents::UserLevel5:
        return "UserLevel5";
    case AnalyticsEvents::UserLevel6:
        return "UserLevel6";
    case AnalyticsEvents::GuideStep1:
        return "GuideStep1";
    case AnalyticsEvents::GuideStep2:
        return "GuideStep2";
    case AnalyticsEvents::GuideEnd:
        return "GuideEnd";
    case AnalyticsEvents::ShowSuccessPanel:
        return "ShowSuccessPanel";
    case AnalyticsEvents::ShowFailPanel:
        return "ShowFailPanel";
    case AnalyticsEvents::LoadLevel:
        return "LoadLevel";
    case AnalyticsEvents::ShopButtonClick:
        return "ShopButtonClick";
    case AnalyticsEvents::MenuButtonClick:
        return "MenuButtonClick";
    case AnalyticsEvents::TipButtonClick:
        return "TipButtonClick";
    case AnalyticsEvents::PropRecallClick:
        return "PropRecallClick";
    case AnalyticsEvents::PropHintClick:
        return "PropHintClick";
    case AnalyticsEvents::PropShuffleClick:
        return "PropShuffleClick";
    case AnalyticsEvents::FailRetryButtonClick:
        return "FailRetryButtonClick";
    case AnalyticsEvents::FailReviveButtonClick:
        return "FailReviveButtonClick";
    case AnalyticsEvents::SuccessRetryButtonClick:
        return "SuccessRetryButtonClick";
    case AnalyticsEvents::SuccessNextButtonClick:
        return "SuccessNextButtonClick";
    }
    return "";
}

} // namespace pv
