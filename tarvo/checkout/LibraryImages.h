#pragma once

#include <span>
#include <string_view>

namespace tarvo {

namespace foundation {
class Bundle;
}

// The file names of the checkout's images (arrows, brand marks, icons), each at 1x, 2x and 3x, as the
// build draws them into the library's resources folder; the list is written into the library when it is
// configured.
std::span<const std::string_view> libraryImageFiles();

// Whether `bundle` holds every one of libraryImageFiles(), each decoding as it would to be drawn; when it
// does not, one log line names the folder and the fix.
bool checkLibraryImages(const foundation::Bundle& bundle);

// checkLibraryImages(foundation::Bundle::library()), once per process.
void checkLibraryImagesOnce();

}  // namespace tarvo
