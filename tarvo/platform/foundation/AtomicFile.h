#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>

namespace tarvo::foundation {

// Replaces the file at `path` as a whole or not at all: the contents go to a temporary file
// ".<name>.tmpXXXXXX" in the same folder, are synced, and the temporary file is renamed over the old one.
// The folder must exist. False (and no temporary file left) when any step fails. `durable` also syncs the
// file and its folder to the disk; files that can be made again (caches) skip that cost.
bool writeFileAtomically(const std::string& path, std::string_view contents, mode_t mode = 0600,
                         bool durable = true);

// The same for the file `name` (no "/") in the open folder `folder`: the temporary file is made and the
// rename done relative to that folder, so a link planted on the way to it is never followed, and neither is
// one standing at `name` (it is replaced). `durable` syncs the folder itself.
bool writeFileAtomicallyIn(int folder, const std::string& name, std::string_view contents, mode_t mode = 0600,
                           bool durable = true);

// A new file in the open folder `folder` for `name`, named "<prefix><6 random letters>" (see below; the
// name is put in `temporary`), mode 0600, open for writing; -1 when none could be made. Made with O_EXCL and
// O_NOFOLLOW, so nothing already standing under the name (a link included) is ever opened.
int openTemporaryFileIn(int folder, const std::string& name, std::string& temporary);

// The prefix of the temporary files `writeFileAtomically` makes for `fileName`.
std::string atomicTemporaryPrefix(const std::string& fileName);

}  // namespace tarvo::foundation
