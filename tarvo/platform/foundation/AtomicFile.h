#pragma once

#include <sys/types.h>
#include <functional>
#include <string>
#include <string_view>

namespace tarvo::foundation {

// Replaces the file `name` (no "/") in the open folder `folder` as a whole or not at all: the contents go to
// a temporary file ".<name>.tmpXXXXXX" in that folder, are synced, and the temporary file is renamed over the
// old one, relative to that folder, so a link planted on the way to it is never followed, and neither is one
// standing at `name` (it is replaced). False (and no temporary file left) when any step fails. `durable`
// also syncs the file and the folder to the disk; files that can be made again (caches) skip that cost.
bool writeFileAtomicallyIn(int folder, const std::string& name, std::string_view contents, mode_t mode = 0600,
                           bool durable = true);

// The same, for a writer that holds a lock every writer of `name` takes: the temporary file is always named
// atomicTemporaryPrefix(name), so a file found there is one a writer left when it died mid-write.
// `clearLeftovers` is then called once, to remove it and whatever else that writer left, before the write
// goes on (under another name if that one is still taken).
bool writeFileAtomicallyHoldingLock(int folder, const std::string& name, std::string_view contents,
                                    const std::function<void()>& clearLeftovers, mode_t mode = 0600);

// A new file in the open folder `folder` for `name`, named "<prefix><6 random letters>" (see below; the
// name is put in `temporary`), mode 0600, open for writing; -1 when none could be made. Made with O_EXCL and
// O_NOFOLLOW, so nothing already standing under the name (a link included) is ever opened.
int openTemporaryFileIn(int folder, const std::string& name, std::string& temporary);

// The prefix of the temporary files the writes above make for `fileName`.
std::string atomicTemporaryPrefix(const std::string& fileName);

}  // namespace tarvo::foundation
