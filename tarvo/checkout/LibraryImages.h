#pragma once

namespace tarvo {

namespace foundation {
class Bundle;
}

// The checkout's images (arrows, brand marks, icons) come from the library's resources folder, where the
// build draws them beside images.txt, their list. Whether `bundle` holds every image listed there; when it
// does not, one log line names the folder and the fix.
bool checkLibraryImages(const foundation::Bundle& bundle);

// checkLibraryImages(foundation::Bundle::library()), once per process.
void checkLibraryImagesOnce();

}  // namespace tarvo
