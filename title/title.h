// The title page shown at start, with its colour-cycling banner.
#pragma once

namespace tintora {

void title();

}  // namespace tintora
