// Icons and resource bitmaps: each icon is a picture with clear parts, kept by handle.
#pragma once

#include <memory>
#include <string>

#include "platform/drivers/image_surface.h"
#include "platform/include/resources.h"
#include "platform/user32/windows/resource_script.h"

namespace nrv {

std::shared_ptr<ImageSurface> IconImage(HICON icon);

// The handle of a picture under KEY ("instance/name"): made the first time, the same after.
HICON SharedIcon(const std::string& key, const PixelImage& pixels);

}  // namespace nrv
