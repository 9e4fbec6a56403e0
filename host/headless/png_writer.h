// Writes an RGB image as a PNG file.
#pragma once

#include <string>

#include "host/common/frame_rgb.h"

// Returns false with a reason in `error` when the file cannot be written.
bool WritePng(const std::string& path, const RgbImage& image, std::string& error);
