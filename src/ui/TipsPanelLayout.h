#pragma once
// Keeps the how-to-play window closed up around what it shows: the pretend balance and its bonus
// line sit between the demo and the rules only in the per-merge cash mode; without them the panel
// is shorter by their band, so no empty stretch is left where they would be. It follows the
// balance's shown state (the cash mode can change while the window is open) before every draw.
//
//     auto* layout = panel->AddComponent<TipsPanelLayout>();
//     layout->Balance = balanceNode;
//     layout->Lay = [](bool withBalance) { ... place the parts ... };

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <functional>

namespace pv {

class TipsPanelLayout : public Component {
public:
    NodeRef Balance;
    std::function<void(bool withBalance)> Lay;

    void Start() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    void Apply();

    int m_laidWithBalance = -1; // -1: not laid out yet
};

} // namespace pv
