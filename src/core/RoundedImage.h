#pragma once
// An image that, until it is given a picture, draws a plain rounded square of its colour: the
// tile's face and its dark cover while the tile art is not there yet.

#include "engine/ui/Image.h"

namespace pv {

class RoundedImage : public Image {
public:
    float CornerRadius() const { return m_radius; }
    void SetCornerRadius(float radius);

protected:
    void OnPopulateMesh(Mesh& mesh) override;

private:
    float m_radius = 16.0f;
};

} // namespace pv
