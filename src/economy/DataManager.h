#pragma once
// The asset catalogue of the run. For now it holds the tile pictures per theme; until they are
// loaded the lists are empty and tiles show their number alone.

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace pv {

class DataManager : public Component {
public:
    // The live instance, or null before one is made (and after it is gone).
    static DataManager* Instance();

    // Theme id -> the pictures of values 1, 2, 3, ... (entry v - 1 shows value v).
    std::map<std::int32_t, std::vector<std::shared_ptr<const Sprite>>> CardIconDict;

    void Awake() override;
    void OnDestroy() override;

private:
    static inline ComponentRef<DataManager> s_instance;
};

} // namespace pv
