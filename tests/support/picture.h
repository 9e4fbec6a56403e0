// Pictures that the tests read back: the capture tool's PNGs as RGB.
#pragma once

#include <string>

#include "host/common/frame_rgb.h"

// The PNG at `path` as 8-bit RGB; an empty image when it can't be read.
RgbImage ReadPng(const std::string& path);
