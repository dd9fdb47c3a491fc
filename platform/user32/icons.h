// Icons and resource bitmaps: each icon is a picture with clear parts, kept by handle.
#pragma once

#include <memory>

#include "platform/drivers/image_surface.h"
#include "platform/include/resources.h"

namespace nrv {

std::shared_ptr<ImageSurface> IconImage(HICON icon);

}  // namespace nrv
