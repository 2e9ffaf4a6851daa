// The URL check of the safe output mode: destinations whose scheme can run
// script or reach local files are not written.
#pragma once

#include <string_view>

namespace tessaline {

enum class UrlUse { Link, Image };

// Whether `url` has the scheme javascript:, vbscript:, file: or data:,
// letters compared without regard to case. For an image, data: URLs of PNG,
// GIF, JPEG and WebP images are allowed. Leading spaces and control
// characters, and tabs and line breaks anywhere (which browsers drop), do
// not hide a scheme.
bool is_unsafe_url(std::string_view url, UrlUse use);

}  // namespace tessaline
