#pragma once

#include <string>

namespace tarvo::foundation {

// The library's data folder: $TARVO_HOME, else $XDG_DATA_HOME/tarvo, else ~/.local/share/tarvo.
// Read on every call so tests can point it elsewhere.
std::string dataDirectory();

// The library's caches folder: $TARVO_CACHE, else $XDG_CACHE_HOME/tarvo, else ~/.cache/tarvo.
std::string cachesDirectory();

// Creates the folder and its parents (mode 0700 for the ones it makes); true when it exists afterwards
// and belongs to this process's user.
bool ensureDirectory(const std::string& path);

}  // namespace tarvo::foundation
