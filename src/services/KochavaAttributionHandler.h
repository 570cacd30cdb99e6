#pragma once
// Receives the install attribution: stores the install record (SessionManager's keys), posts it to
// the attribution server (SessionRequest), reports it as analytics user properties and the
// Campaign / CampaignLevel events, and switches players from a known campaign to the new balance.
//
//     KochavaAttributionHandler::SetSdk(&sdk);   // the composition root, before the SDK starts
//     sdk.SetAttributionListener([](const std::string& a) { KochavaAttributionHandler::OnAttribution(a); });

#include <array>
#include <string>

namespace pv {

class AttributionSdk;

class KochavaAttributionHandler {
public:
    // The campaign codes, looked for in this order anywhere in the attribution text.
    static constexpr const char* EngineCampaign = "VELTRANOX-PLUMVALE";
    static constexpr const char* FacebookCampaign = "VELTRANOX-FB";
    static constexpr const char* GoogleCampaign = "VELTRANOX-GG";
    static constexpr const char* TiktokCampaign = "VELTRANOX-TT";
    static constexpr const char* ApplovinCampaign = "VELTRANOX-AL";
    static constexpr const char* IronsourceCampaign = "VELTRANOX-IR";
    static constexpr const char* TapjoyCampaign = "VELTRANOX-TJ";
    static constexpr const char* AdcolonyCampaign = "VELTRANOX-AC";
    static constexpr std::array<const char*, 8> CampaignCodes = {
        EngineCampaign,   FacebookCampaign,   GoogleCampaign, TiktokCampaign,
        ApplovinCampaign, IronsourceCampaign, TapjoyCampaign, AdcolonyCampaign};
    // The engine network's own campaign-id key in an attribution.
    static constexpr const char* EngineCampaignIdKey = "plumvale_campaign_id";

    // The attribution SDK the game reads from (the composition root); null: none.
    static void SetSdk(AttributionSdk* sdk);
    static AttributionSdk* Sdk();
    // The SDK's attribution text; empty without an SDK or a result.
    static std::string AttributionText();

    // The SDK has a result. The argument is not read: the SDK's stored text is.
    static void OnAttribution(const std::string& attribution);

    // Writes the install record under SessionManager's keys and sets "AttrCache". Returns false
    // (after the identifier, package and platform) when `attribution` is not a JSON object.
    static bool StoreRecord(const std::string& attribution);
};

} // namespace pv
