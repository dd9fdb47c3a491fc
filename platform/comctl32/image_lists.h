// Image lists by handle: pictures of one size with clear parts.
#pragma once

#include <memory>

#include "platform/drivers/image_surface.h"
#include "platform/include/commctrl.h"

namespace nrv {

std::shared_ptr<ImageSurface> ImageListPicture(HIMAGELIST list, int index);

}  // namespace nrv
