#include "tarvo/cardcapture/CardCaptureBundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvo/cardcapture/CardCaptureBundleData.h"
#include "tarvo/cardcapture/CardCaptureException.h"
#include "tarvo/platform/foundation/AtomicFile.h"
#include "tarvo/platform/foundation/FileDescriptor.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/Paths.h"
#include "tarvo/platform/foundation/PropertyList.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Screen.h"

namespace tarvo {

namespace {

constexpr const char* kBundleFolderName = "CardCaptureBundle.bundle";

struct State {
    // Held while the archive is unpacked: the preload runs on a worker while the main thread may ask
    // for the bundle.
    std::recursive_mutex unpacking;
    std::mutex instance;
    bool attempted = false;
    std::shared_ptr<CardCaptureBundle> shared;
    std::optional<foundation::Data> archiveOverride;
};

State& state() {
    // Never destroyed: a preload still running on a worker at exit may be using it.
    static auto* s = new State();
    return *s;
}

// Empty, absolute and parent-reaching paths would write outside the bundle folder.
bool isSafePath(const std::string& path) {
    return !path.empty() && path.front() != '/' && path.find("..") == std::string::npos;
}

// An open folder. Everything under the caches folder is reached through these, one component at a time
// and never through a link, so a link planted where a folder should be cannot send the files elsewhere.
using Folder = foundation::FileDescriptor;

// The caches folder, made when missing, provided it is a folder of this process's user that no one else
// can write, on a way from the root no one else can change (the checks the data folder gets); a refusal
// is logged there.
foundation::CheckedFolder openCachesFolder(const std::string& path) {
    return foundation::openCheckedDirectory(path, /*create=*/true);
}

// The folder `name` inside `parent` (at `path`, for the log), made when missing. A link there is refused,
// not followed, and so is a folder another user owns or can write: its files could be theirs.
Folder openSubfolder(int parent, const std::string& name, const std::string& path) {
    // Never writable by others, whatever the process's umask.
    if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) {
        foundation::log("Folder refused: cannot create " + path + ": " + std::strerror(errno));
        return {};
    }
    Folder folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) {
        // A link with O_DIRECTORY fails as "not a directory", which would hide what is really there.
        const int error = errno;
        struct stat info {};
        const bool link =
            error == ELOOP ||
            (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode));
        foundation::log(
            "Folder refused: " + path + ": " +
            (link ? std::string("it is a link; fix: remove it") : std::string(std::strerror(error))));
        return {};
    }
    if (const std::string problem = foundation::privateDirectoryProblem(folder.get(), path);
        !problem.empty()) {
        foundation::log(problem);
        return {};
    }
    return folder;
}

// The unpacked bundle folder, open, when it can be read as it stands: the caches folder (and its way from the
// root) and the bundle folder are this user's alone, and each entry at the bundle's top (the string tables'
// folder, the logos' folders) is a folder of the same kind or a file, never a link. Not open otherwise.
// Every file is then read relative to it, so a folder swapped after these checks is never read.
Folder openUnpackedBundle(const std::string& cachesPath) {
    // Refused quietly here: unpacking again logs the refusal.
    std::string refused;
    const foundation::CheckedFolder caches =
        foundation::openCheckedDirectory(cachesPath, /*create=*/false, &refused);
    if (!caches.isOpen()) return {};
    Folder bundle(::openat(caches.get(), kBundleFolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!bundle.isOpen() || !foundation::privateDirectoryProblem(bundle.get(), kBundleFolderName).empty())
        return {};
    for (const auto& name : foundation::folderEntryNames(bundle.get())) {
        struct stat info {};
        if (::fstatat(bundle.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(info.st_mode))
            return {};
        if (!S_ISDIR(info.st_mode)) continue;
        const Folder sub(
            ::openat(bundle.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!sub.isOpen() || !foundation::privateDirectoryProblem(sub.get(), name).empty()) return {};
    }
    return bundle;
}

// Writes one entry of the archive under the bundle folder, making its folders on the way.
bool saveEntry(const Folder& bundle, const std::string& bundlePath, const std::string& path,
               const foundation::Data& contents) {
    std::vector<std::string> components;
    for (std::size_t from = 0;;) {
        const std::size_t slash = path.find('/', from);
        components.push_back(path.substr(from, slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    Folder parent;
    const Folder* at = &bundle;
    std::string folderPath = bundlePath;
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        if (components[i].empty() || components[i] == ".") continue;
        folderPath += "/" + components[i];
        parent = openSubfolder(at->get(), components[i], folderPath);
        if (!parent.isOpen()) return false;
        at = &parent;
    }
    const std::string& name = components.back();
    if (name.empty() || name == ".") return false;
    // Caches: replaced whole for readers, but not synced to the disk.
    return foundation::writeFileAtomicallyIn(
        at->get(), name, {reinterpret_cast<const char*>(contents.data()), contents.size()}, 0644,
        /*durable=*/false);
}

}  // namespace

CardCaptureBundle::CardCaptureBundle() {
    throw CardCaptureException("Singleton",
                               "CardCaptureBundle is a singleton object. Use +sharedInstance instead.");
}

std::shared_ptr<CardCaptureBundle> CardCaptureBundle::sharedInstance() {
    State& s = state();
    std::lock_guard lock(s.instance);
    if (!s.attempted) {
        s.attempted = true;
        // Rewritten at each first use in a process, so a changed library never serves stale files.
        if (expandBundleAndSave()) s.shared = std::make_shared<CardCaptureBundle>(Private{});
    }
    return s.shared;
}

std::optional<foundation::Bundle> CardCaptureBundle::NSBundle() {
    const auto path = bundlePath();
    if (!path) return std::nullopt;
    std::lock_guard lock(state().unpacking);
    // Gone, or no longer safe to read (a link in the folder's place, or in its string tables' place):
    // unpacking again restores a deleted folder and refuses, with a log line, what it must not write into.
    const std::string caches = foundation::cachesDirectory();
    Folder folder = openUnpackedBundle(caches);
    if (!folder.isOpen() && expandBundleAndSave()) folder = openUnpackedBundle(caches);
    if (!folder.isOpen()) return std::nullopt;
    return foundation::Bundle(*path, std::make_shared<const Folder>(std::move(folder)));
}

std::shared_ptr<ui::Image> CardCaptureBundle::imageNamed(const std::string& name) {
    const auto bundle = NSBundle();
    if (!bundle) return nullptr;
    std::string base = name, extension;
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot + 1 < name.size()) {
        base = name.substr(0, dot);
        extension = name.substr(dot);
    }
    std::string device;
    switch (ui::Device::current().userInterfaceIdiom()) {
        case ui::UserInterfaceIdiom::phone:
        case ui::UserInterfaceIdiom::unspecified:
            device = "~iphone";
            break;
        case ui::UserInterfaceIdiom::pad:
            device = "~ipad";
            break;
    }
    const double screenScale = ui::Screen::main().scale();
    const std::string scale =
        screenScale > 1.0 ? "@" + std::to_string(static_cast<int>(std::lround(screenScale))) + "x" : "";
    std::vector<std::pair<std::string, bool>> candidates;  // name, holds the scale suffix
    if (!scale.empty() && !device.empty()) candidates.emplace_back(base + scale + device + extension, true);
    if (!scale.empty()) candidates.emplace_back(base + scale + extension, true);
    if (!device.empty()) candidates.emplace_back(base + device + extension, false);
    candidates.emplace_back(base + extension, false);
    for (const auto& [candidate, scaled] : candidates) {
        const auto png = bundle->contents(candidate, "");
        if (!png) continue;
        if (auto image = ui::Image::fromPNGData(*png, scaled ? screenScale : 1)) return image;
    }
    return nullptr;
}

std::optional<std::string> CardCaptureBundle::bundlePath() {
    const std::string caches = foundation::cachesDirectory();
    if (caches.empty()) return std::nullopt;
    return caches + "/" + kBundleFolderName;
}

std::optional<CardCaptureBundle::Entries> CardCaptureBundle::expandBundle(const foundation::Data& archive) {
    using Kind = foundation::PropertyListValue::Kind;
    const auto root = foundation::parseBinaryPropertyList(archive);
    if (!root || root->kind != Kind::array) return std::nullopt;
    Entries entries;
    for (const auto& entry : root->array) {
        if (entry.kind != Kind::array || entry.array.size() != 2 || entry.array[0].kind != Kind::string ||
            entry.array[1].kind != Kind::data)
            return std::nullopt;
        if (!isSafePath(entry.array[0].string)) return std::nullopt;
        entries[entry.array[0].string] = entry.array[1].data;
    }
    return entries;
}

std::optional<CardCaptureBundle::Entries> CardCaptureBundle::expandBundle() {
    State& s = state();
    std::lock_guard lock(s.unpacking);
    return expandBundle(s.archiveOverride ? *s.archiveOverride : archiveData());
}

bool CardCaptureBundle::saveBundle(const Entries& entries) {
    const auto root = bundlePath();
    if (!root) return false;
    std::lock_guard lock(state().unpacking);
    const foundation::CheckedFolder caches = openCachesFolder(foundation::cachesDirectory());
    if (!caches.isOpen()) return false;
    const Folder bundle = openSubfolder(caches.get(), kBundleFolderName, *root);
    if (!bundle.isOpen()) return false;
    for (const auto& [path, contents] : entries) {
        if (!isSafePath(path) || !saveEntry(bundle, *root, path, contents)) return false;
    }
    return true;
}

bool CardCaptureBundle::expandBundleAndSave() {
    std::lock_guard lock(state().unpacking);
    const auto entries = expandBundle();
    return entries && saveBundle(*entries);
}

const foundation::Data& CardCaptureBundle::archiveData() {
    // Never destroyed: the preload may still be reading it on a worker while the process exits.
    static const auto* data =
        new foundation::Data(CardCaptureBundle_data, CardCaptureBundle_data + CardCaptureBundle_data_length);
    return *data;
}

void CardCaptureBundle::resetForTesting(std::optional<foundation::Data> archive) {
    State& s = state();
    std::scoped_lock lock(s.unpacking, s.instance);
    s.archiveOverride = std::move(archive);
    s.attempted = false;
    s.shared.reset();
}

CardCaptureBundle::Error CardCaptureBundle::selfTestErrorWithMessage(const std::string& message) {
    return {"CardCaptureBundle", -1, message};
}

}  // namespace tarvo
