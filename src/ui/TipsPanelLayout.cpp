/*
 * Calls Lay only when the balance's shown state differs from the last one laid out; a missing
 * balance counts as hidden.
 */
#include "ui/TipsPanelLayout.h"

namespace pv {

void TipsPanelLayout::Apply() {
    const Node* balance = Balance.Get();
    const int withBalance = balance && balance->ActiveSelf() ? 1 : 0;
    if (withBalance == m_laidWithBalance || !Lay) return;
    m_laidWithBalance = withBalance;
    Lay(withBalance == 1);
}

} // namespace pv
