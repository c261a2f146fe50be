/*
 * Checks how the card-capture resources get from a packed archive to files in the caches folder,
 * and from there to texts and logos. The archive and folder tests prepare an archive or a folder,
 * ask for the shared bundle, and then look at the files, the log and a looked-up text or logo. The
 * bundle and the localizer both keep state between requests, so a scenario that must start afresh
 * resets the bundle, the localizer's caches, or both. Some folder checks take other steps when run
 * as root, since only root can give a folder away.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "tarvo/cardcapture/CardCaptureBundle.h"
#include "tarvo/cardcapture/CardCaptureCreditCardInfo.h"
#include "tarvo/cardcapture/CardCaptureException.h"
#include "tarvo/cardcapture/CardCaptureLocalizedString.h"
#include "tarvo/cardcapture/CardCaptureLocalizer.h"
#include "tarvo/cardcapture/CardCaptureUtilities.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/Paths.h"
#include "tarvo/platform/ui/AlertController.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/ViewController.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/cardcapture/CardCaptureTestSupport.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using foundation::Data;

// A file that cannot be opened gives empty data, so a comparison with a non-empty entry fails
// instead of throwing. Binary mode keeps the bytes as they are on disk.
Data readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The square is 4 by 4 points, so scale 1 gives 4 pixels a side and scale 2 gives 8. One flat
// colour lets a test tell from a single pixel which file was loaded.
Data solidPNG(const ui::Color& color, double scale) {
    ui::ImageContext context({4, 4}, false, scale);
    context.context().setFillColor(color);
    context.context().fillRect({0, 0, 4, 4});
    return context.image()->pngData();
}

// These 27 names must match the string tables in the archive one for one: the first test builds
// its expected paths from them and compares each table with its source file, so a language added
// to the archive belongs here too.
const std::vector<std::string> kLanguages = {"ar",    "da", "de", "en",      "en_AU",   "en_GB",     "es",
                                             "es_MX", "fr", "he", "is",      "it",      "ja",        "ko",
                                             "ms",    "nb", "nl", "pl",      "pt",      "pt_BR",     "ru",
                                             "sv",    "th", "tr", "zh-Hans", "zh-Hant", "zh-Hant_TW"};

class CardCaptureBundleTest : public ::testing::Test {
  protected:
    testing::UiTestScope ui;
    testing::CardCaptureCacheScope cache;
};

TEST_F(CardCaptureBundleTest, TheBuiltArchiveHoldsOurTablesAndLogosAndUnpacks) {
    const Data& archive = CardCaptureBundle::archiveData();
    ASSERT_GE(archive.size(), 8u);
    EXPECT_EQ(std::string(archive.begin(), archive.begin() + 8), "bplist00");
    const auto entries = CardCaptureBundle::expandBundle(archive);
    ASSERT_TRUE(entries);
    // The 27 tables, 5 card logos in 3 sizes and 2 further logos in 3 sizes make 27 + 15 + 6 = 48
    // paths. Comparing whole sets catches a surplus file as well as an absent one.
    std::set<std::string> expected;
    for (const auto& language : kLanguages) expected.insert("strings/" + language + ".strings");
    for (const char* logo :
         {"icon_amex_large", "icon_discover", "icon_jcb_large", "icon_mastercard_large", "icon_visa_large"})
        for (const char* suffix : {".png", "@2x.png", "@3x.png"})
            expected.insert(std::string("CreditCardLogos/") + logo + suffix);
    for (const char* logo : {"cardcapture_logo", "tarvo_logo"})
        for (const char* suffix : {".png", "@2x.png", "@3x.png"})
            expected.insert(std::string("Logos/") + logo + suffix);
    std::set<std::string> paths;
    for (const auto& [path, contents] : *entries) paths.insert(path);
    EXPECT_EQ(paths.size(), 48u);
    EXPECT_EQ(paths, expected);
    for (const auto& language : kLanguages)
        EXPECT_EQ(entries->at("strings/" + language + ".strings"),
                  readFile(std::string(TARVO_CARDCAPTURE_STRINGS_DIR) + "/" + language + ".strings"))
            << language;

    auto bundle = CardCaptureBundle::sharedInstance();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(CardCaptureBundle::sharedInstance(), bundle);
    EXPECT_EQ(CardCaptureBundle::bundlePath(), cache.path() + "/CardCaptureBundle.bundle");
    for (const auto& [path, contents] : *entries)
        EXPECT_EQ(readFile(cache.path() + "/CardCaptureBundle.bundle/" + path), contents) << path;
    ASSERT_TRUE(bundle->NSBundle());
    EXPECT_EQ(bundle->NSBundle()->bundlePath(), cache.path() + "/CardCaptureBundle.bundle");
}

TEST_F(CardCaptureBundleTest, ThePublicInitialiserIsRefused) {
    try {
        CardCaptureBundle bundle;
        // Reached only if the constructor returned. `FAIL` records the failure and leaves the test
        // function; by default it throws nothing, so the handler below does not see it.
        FAIL() << "made a second bundle";
    } catch (const CardCaptureException& e) {
        EXPECT_EQ(e.name(), "Singleton");
        EXPECT_EQ(e.reason(), "CardCaptureBundle is a singleton object. Use +sharedInstance instead.");
    }
    const auto error = CardCaptureBundle::selfTestErrorWithMessage("broken");
    EXPECT_EQ(error.domain, "CardCaptureBundle");
    EXPECT_EQ(error.code, -1);
    EXPECT_EQ(error.localizedDescription, "broken");
}

// Apart from the empty one, each archive is either a good one cut short or altered, or one built
// around a single wrong object or path. They are collected first and then put through the same
// checks in one loop, under a name that shows up in a failure.
TEST_F(CardCaptureBundleTest, DamagedArchivesLeaveNoBundleNoImagesAndNoTexts) {
    const Data good =
        testing::makeArchive({{"strings/en.strings", foundation::dataFromString("\"done\" = \"Done\";")}});
    // If the untouched archive did not expand, the refusals below would prove nothing.
    ASSERT_TRUE(CardCaptureBundle::expandBundle(good));

    std::vector<std::pair<std::string, Data>> damaged;
    damaged.emplace_back("empty", Data{});
    damaged.emplace_back("truncated", Data(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
    // A binary property list is read from its end, where the last 32 bytes hold the trailer. One
    // byte less shifts the trailer's fields, so sizes and offsets come out wrong.
    damaged.emplace_back("cut trailer", Data(good.begin(), good.end() - 1));
    Data header = good;
    header[7] = '1';
    damaged.emplace_back("wrong header", header);
    {
        resources::BinaryPlistWriter w;
        const auto k = w.addString("strings/en.strings");
        const auto v = w.addData({1, 2});
        damaged.emplace_back("dictionary root", w.finish(w.addDictionary({k}, {v})));
    }
    {
        resources::BinaryPlistWriter w;
        // Objects are numbered in the order they are added, and an array may name numbers that do
        // not exist yet. The root is 0, the entry 1, and the two strings 2 and 3, so the entry has
        // a string where its data belongs.
        const auto root = w.addArray({1});
        w.addArray({2, 3});
        w.addString("strings/en.strings");
        w.addString("not data");
        damaged.emplace_back("string and string", w.finish(root));
    }
    {
        resources::BinaryPlistWriter w;
        const auto root = w.addArray({1});
        w.addArray({2});
        w.addString("strings/en.strings");
        damaged.emplace_back("one-element entry", w.finish(root));
    }
    {
        resources::BinaryPlistWriter w;
        const auto root = w.addArray({1});
        w.addArray({2, 3});
        w.addInteger(7);
        w.addData({1});
        damaged.emplace_back("integer path", w.finish(root));
    }
    {
        resources::BinaryPlistWriter w;
        // Number 0 is the array itself, so a reader that follows references without a guard would
        // never finish.
        const auto root = w.addArray({0});
        damaged.emplace_back("array holding itself", w.finish(root));
    }
    {
        resources::BinaryPlistWriter w;
        const auto root = w.addArray({1});
        w.addArray({0, 2});  // the entry names the root again
        w.addData({1});
        damaged.emplace_back("cycle through an entry", w.finish(root));
    }
    // The first two climb out of the bundle folder into the caches folder, which is why the loop
    // below looks for `escape.strings` and `x` there.
    for (const char* path : {"../escape.strings", "strings/../../x", "/etc/passwd", ""})
        damaged.emplace_back(std::string("path ") + path, testing::makeArchive({{path, Data{1}}}));
    {
        Data offsets = good;
        // The last offset-table entry points past the objects.
        const std::size_t tableOffset = offsets[offsets.size() - 1];
        const std::size_t offsetSize = offsets[offsets.size() - 26];
        // The indexing below takes one byte for each table entry. With wider entries `tableOffset
        // + objects - 1` would fall inside another entry, so the test stops here instead.
        ASSERT_EQ(offsetSize, 1u);
        const std::size_t objects = offsets[offsets.size() - 17];
        offsets[tableOffset + objects - 1] = 0xFF;
        damaged.emplace_back("offset past the end", offsets);
    }
    {
        Data counts = good;
        // The data object's count (an integer after the marker: 16 bytes) claims more bytes than there are.
        const std::size_t tableOffset = counts[counts.size() - 1];
        const std::size_t objects = counts[counts.size() - 17];
        // The last table entry gives the position of the last object, the data. Its marker 0x4F
        // says that the count follows as an integer, and 0x10 that the integer has one byte;
        // changing that byte from 16 to 255 makes the data run beyond the archive.
        const std::size_t dataAt = counts[tableOffset + objects - 1];
        ASSERT_EQ(counts[dataAt], 0x4F);
        ASSERT_EQ(counts[dataAt + 1], 0x10);
        counts[dataAt + 2] = 0xFF;
        damaged.emplace_back("count past the end", counts);
        Data table = good;
        table[table.size() - 1] = 0xF0;  // offset table beyond the trailer
        damaged.emplace_back("table past the end", table);
        Data many = good;
        many[many.size() - 17] = 0xFF;  // more objects than the table holds
        damaged.emplace_back("object count past the end", many);
    }

    for (const auto& [name, archive] : damaged) {
        SCOPED_TRACE("archive: " + name);
        EXPECT_FALSE(CardCaptureBundle::expandBundle(archive));
        // Makes this archive the one that the shared bundle unpacks. The localizer's caches go as
        // well, so that no text from an earlier round can answer for it.
        CardCaptureBundle::resetForTesting(archive);
        CardCaptureLocalizer::resetCachesForTesting();
        EXPECT_FALSE(CardCaptureBundle::sharedInstance());
        EXPECT_FALSE(CardCaptureBundle::sharedInstance());  // no second try in the same process
        EXPECT_EQ(CardCaptureLocalizedString("done", "en"), "");
        EXPECT_FALSE(CardCaptureCreditCardInfo::logoForCardType(CardCaptureCreditCardTypeVisa));
        EXPECT_FALSE(fs::exists(cache.path() + "/escape.strings"));
        EXPECT_FALSE(fs::exists(cache.path() + "/x"));
    }
}

TEST_F(CardCaptureBundleTest, ADeletedFolderIsUnpackedAgainAndEveryFirstUseRewritesIt) {
    auto bundle = CardCaptureBundle::sharedInstance();
    ASSERT_TRUE(bundle);
    const std::string folder = *CardCaptureBundle::bundlePath();
    fs::remove_all(cache.path());
    EXPECT_EQ(CardCaptureLocalizedString("done", "es"), "Hecho");
    EXPECT_TRUE(fs::exists(folder + "/strings/es.strings"));

    {
        // The altered text works as a marker: reading it back shows that the file on disk was
        // used, and reading the old text shows that the archive was unpacked over it.
        std::ofstream out(folder + "/strings/es.strings", std::ios::trunc);
        out << "\"done\" = \"Cambiado\";";
    }
    CardCaptureLocalizer::resetCachesForTesting();
    EXPECT_EQ(CardCaptureLocalizedString("done", "es"), "Cambiado");  // the folder is there: not rewritten
    CardCaptureBundle::resetForTesting();                             // a new process
    CardCaptureLocalizer::resetCachesForTesting();
    EXPECT_EQ(CardCaptureLocalizedString("done", "es"), "Hecho");
}

// A link planted in the caches folder, where the bundle or one of its folders should be, would have the
// archive's files written wherever it points: the unpacking refuses it and writes nothing there.
TEST_F(CardCaptureBundleTest, LinksPlantedInTheCachesFolderAreRefused) {
    const std::string bundle = cache.path() + "/CardCaptureBundle.bundle";
    const std::string elsewhere = cache.path() + "-elsewhere";
    fs::create_directories(elsewhere);
    struct Removal {
        std::string path;
        // Runs on an early return from a failed assertion too. The overload with an error code
        // reports file errors without throwing, which a destructor must not do.
        ~Removal() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removal{elsewhere};
    struct Case {
        std::string name;
        std::string link;  // where the link is planted
    };
    const std::vector<Case> cases = {
        {"the bundle folder", bundle},
        {"the string tables' folder", bundle + "/strings"},
        {"the logos' folder", bundle + "/CreditCardLogos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For a link, `remove_all` deletes the link and not what it points to, so the case that
        // planted the bundle link leaves `elsewhere` alone.
        fs::remove_all(bundle);
        fs::create_directories(fs::path(c.link).parent_path());
        fs::create_directory_symlink(elsewhere, c.link);
        CardCaptureBundle::resetForTesting();
        CardCaptureLocalizer::resetCachesForTesting();
        foundation::LogCapture log;
        EXPECT_FALSE(CardCaptureBundle::sharedInstance());
        EXPECT_EQ(CardCaptureLocalizedString("done", "en"), "");
        EXPECT_TRUE(fs::is_empty(elsewhere));
        EXPECT_TRUE(fs::is_symlink(c.link));  // refused, not replaced
        ASSERT_FALSE(log.lines().empty());
        EXPECT_TRUE(log.contains("Folder refused: " + c.link + ": it is a link")) << log.lines()[0];
    }

    // A link that takes the bundle folder's place while the process runs is refused as well.
    fs::remove_all(bundle);
    CardCaptureBundle::resetForTesting();
    auto shared = CardCaptureBundle::sharedInstance();
    ASSERT_TRUE(shared);
    // The instance stays the same and only the folder changes, so the refusal has to come from
    // `NSBundle()` and not from the first unpacking.
    fs::remove_all(bundle);
    fs::create_directory_symlink(elsewhere, bundle);
    EXPECT_FALSE(shared->NSBundle());
    EXPECT_TRUE(fs::is_empty(elsewhere));

    // A caches folder the unpacking makes itself is its user's alone, as the data folder is.
    fs::remove_all(cache.path());
    CardCaptureBundle::resetForTesting();
    ASSERT_TRUE(CardCaptureBundle::sharedInstance());
    EXPECT_EQ(fs::status(cache.path()).permissions(), fs::perms::owner_all);

    // A caches folder of another user's, made in advance or reached through a link, is not filled.
    fs::remove_all(cache.path());
    // Root can give the folder to another id. Other users cannot, so they use a link to `/`, whose
    // owner is already someone else.
    if (::geteuid() == 0) {
        fs::create_directory(cache.path());
        ASSERT_EQ(::chown(cache.path().c_str(), 65534, 65534), 0);
    } else {
        fs::create_directory_symlink("/", cache.path());  // owned by root
    }
    CardCaptureBundle::resetForTesting();
    EXPECT_FALSE(CardCaptureBundle::sharedInstance());
    EXPECT_FALSE(fs::exists(cache.path() + "/CardCaptureBundle.bundle"));
}

// Folders another user can write, or owns, could hold texts and logos of theirs: the bundle is then not
// unpacked there, and a link standing where the string tables' folder was is never read through.
TEST_F(CardCaptureBundleTest, FoldersOthersCanWriteOrOwnAreRefused) {
    const std::string bundle = cache.path() + "/CardCaptureBundle.bundle";
    {
        SCOPED_TRACE("caches folder writable by all");
        ASSERT_EQ(::chmod(cache.path().c_str(), 0777), 0);
        foundation::LogCapture log;
        EXPECT_FALSE(CardCaptureBundle::sharedInstance());
        EXPECT_EQ(CardCaptureLocalizedString("done", "en"), "");
        EXPECT_FALSE(fs::exists(bundle));
        EXPECT_TRUE(log.contains(cache.path()));
        EXPECT_TRUE(log.contains("chmod 700"));
        // Put back, because the cases below use the same caches folder and would be refused for
        // its mode instead of their own.
        ASSERT_EQ(::chmod(cache.path().c_str(), 0700), 0);
    }
    struct Case {
        std::string name;
        std::string folder;  // made before the first use
        mode_t mode;
        bool otherOwner;
    };
    const std::vector<Case> cases = {
        {"bundle folder of another user", bundle, 0755, true},
        {"bundle folder writable by all", bundle, 0777, false},
        {"string tables' folder of another user", bundle + "/strings", 0755, true},
        {"string tables' folder writable by all", bundle + "/strings", 0777, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && ::geteuid() != 0) continue;  // only root can give a folder away
        fs::remove_all(bundle);
        fs::create_directories(c.folder);
        // Set separately because the process's umask cuts bits from a newly made folder: with 022,
        // a request for 0777 gives 0755, and the folder would not be writable by all.
        ASSERT_EQ(::chmod(c.folder.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(c.folder.c_str(), 65534, 65534), 0);
        }
        CardCaptureBundle::resetForTesting();
        CardCaptureLocalizer::resetCachesForTesting();
        foundation::LogCapture log;
        EXPECT_FALSE(CardCaptureBundle::sharedInstance());
        EXPECT_EQ(CardCaptureLocalizedString("done", "en"), "");
        EXPECT_FALSE(fs::exists(bundle + "/strings/en.strings"));
        EXPECT_TRUE(log.contains(c.folder));
    }

    // A link put in the string tables' place after the unpacking is not read through.
    fs::remove_all(bundle);
    CardCaptureBundle::resetForTesting();
    CardCaptureLocalizer::resetCachesForTesting();
    auto shared = CardCaptureBundle::sharedInstance();
    ASSERT_TRUE(shared);
    // Proves that the real table is readable before it is replaced, so the empty text further down
    // comes from the swap.
    ASSERT_EQ(CardCaptureLocalizedString("done", "en"), "Done");
    const std::string planted = cache.path() + "/planted";
    fs::create_directories(planted);
    std::ofstream(planted + "/en.strings") << "\"done\" = \"Planted\";";
    fs::remove_all(bundle + "/strings");
    fs::create_directory_symlink(planted, bundle + "/strings");
    CardCaptureLocalizer::resetCachesForTesting();
    // Neither "Planted" nor the old "Done" may appear: the first would mean that the link was
    // followed, the second that an old table was still in use.
    EXPECT_EQ(CardCaptureLocalizedString("done", "en"), "");
    EXPECT_FALSE(shared->NSBundle());
}

// A caches folder whose way passes through a folder others can write could be swapped, or planted as a
// link to another folder of ours: the bundle is not unpacked there. A shared folder with the sticky bit,
// such as /tmp, lets no one replace what is ours in it.
TEST_F(CardCaptureBundleTest, ACachesFolderReachedThroughAFolderOthersCanWriteIsNotFilled) {
    const std::string mine = cache.path() + "/mine";
    fs::create_directory(mine);
    // This folder is private to its owner, so in the link case the refusal has to come from the
    // folder on the way to it.
    ASSERT_EQ(::chmod(mine.c_str(), 0700), 0);
    struct Case {
        std::string name;
        mode_t shared;
        bool planted;  // the caches folder is a link to `mine`, else a folder of its own
        bool usable;
    };
    const std::vector<Case> cases = {
        {"a folder of ours in a folder writable by all", 0777, false, false},
        {"a link to another folder of ours in a folder writable by group", 0770, true, false},
        {"a folder of ours under the sticky bit", 01777, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The difference of the two addresses is the case's index, so the folders are `shared0`,
        // `shared1` and `shared2`. A new folder for each case keeps modes and contents apart.
        const std::string shared = cache.path() + "/shared" + std::to_string(&c - cases.data());
        fs::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), c.shared), 0);
        const std::string caches = shared + "/tarvo";
        if (c.planted) {
            fs::create_directory_symlink(mine, caches);
        } else {
            fs::create_directory(caches);
            ASSERT_EQ(::chmod(caches.c_str(), 0700), 0);
        }
        ::setenv("TARVO_CACHE", caches.c_str(), 1);
        CardCaptureBundle::resetForTesting();
        CardCaptureLocalizer::resetCachesForTesting();
        foundation::LogCapture log;
        EXPECT_EQ(static_cast<bool>(CardCaptureBundle::sharedInstance()), c.usable);
        EXPECT_EQ(CardCaptureLocalizedString("done", "en"), c.usable ? "Done" : "");
        EXPECT_EQ(fs::exists(caches + "/CardCaptureBundle.bundle/strings/en.strings"), c.usable);
        EXPECT_TRUE(fs::is_empty(mine));
        // A usable folder must also be a quiet one: a line in the log is expected exactly when the
        // bundle is refused.
        EXPECT_EQ(log.lines().empty(), c.usable);
        if (!log.lines().empty()) {
            EXPECT_TRUE(log.contains("Folder refused: " + caches + ": ")) << log.lines()[0];
            EXPECT_TRUE(log.contains("chmod go-w " + shared)) << log.lines()[0];
        }
        ::setenv("TARVO_CACHE", cache.path().c_str(), 1);
    }
}

// The caches folder swapped, after its check, for a link to a folder holding other texts and logos: what is
// read is the bundle that was checked, and so is what a bundle already handed out reads once its folder has
// been moved away and another put in its place.
TEST_F(CardCaptureBundleTest, AFolderSwappedAfterItsCheckIsNotRead) {
    ui::Screen::main().setScale(2);
    auto shared = CardCaptureBundle::sharedInstance();
    ASSERT_TRUE(shared);
    const std::string caches = cache.path();
    const std::string bundle = caches + "/CardCaptureBundle.bundle";
    const std::string moved = caches + ".moved";
    const std::string decoy = caches + "-decoy";
    struct Removal {
        std::vector<std::string> paths;
        ~Removal() {
            // The hook refers to local variables of the loop body, so it is cleared first, even
            // when an assertion ends the test early.
            foundation::setCheckedDirectoryHookForTesting({});
            std::error_code ec;
            for (const auto& path : paths) fs::remove_all(path, ec);
        }
    } removal{{moved, decoy}};

    // Another bundle, whole and readable, whose English "done" and Visa logos are not ours.
    const auto plantDecoy = [](const std::string& from, const std::string& folder) {
        // The copy is complete, so a read that went to the decoy would succeed and show its own
        // text or logo instead of merely failing.
        fs::copy(from, folder, fs::copy_options::recursive);
        std::ofstream(folder + "/strings/en.strings", std::ios::trunc) << "\"done\" = \"Decoy\";";
        const Data red = solidPNG({1, 0, 0, 1}, 1);
        // All three sizes are replaced, so the choice by scale cannot land on a real logo. The
        // image has 4 pixels a side, which at @2x makes 2 points.
        for (const char* suffix : {".png", "@2x.png", "@3x.png"})
            std::ofstream(folder + "/CreditCardLogos/icon_visa_large" + suffix,
                          std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(red.data()), static_cast<std::streamsize>(red.size()));
    };
    // The first decoy is private to its owner and the second is open to all. Neither mode may
    // matter, since the folder that was checked is the one now at `moved`.
    const std::vector<std::pair<std::string, mode_t>> decoys = {{"a decoy folder of ours", 0700},
                                                                {"a decoy folder all can write", 0777}};
    for (const auto& [name, mode] : decoys) {
        SCOPED_TRACE(name);
        fs::remove_all(decoy);
        fs::create_directory(decoy);
        plantDecoy(bundle, decoy + "/CardCaptureBundle.bundle");
        ASSERT_EQ(::chmod(decoy.c_str(), mode), 0);
        // Each read asks for the bundle, which checks the caches folder: swapped right after that check.
        for (int read = 0; read < 2; ++read) {
            int swaps = 0;
            foundation::setCheckedDirectoryHookForTesting([&](const std::string& path) {
                // The path comparison keeps other folders out of the count. After it, `swaps++`
                // lets just the first call go on to the swap but still counts later ones.
                if (path != caches || swaps++ > 0) return;
                fs::rename(caches, moved);
                fs::create_directory_symlink(decoy, caches);
            });
            CardCaptureLocalizer::resetCachesForTesting();
            if (read == 0) {
                EXPECT_EQ(CardCaptureLocalizedString("done", "en"), "Done");
            } else {
                const auto logo = CardCaptureCreditCardInfo::logoForCardType(CardCaptureCreditCardTypeVisa);
                ASSERT_TRUE(logo);
                EXPECT_EQ(logo->size(), (ui::Size{48, 30}));  // the decoy's is 2 by 2
            }
            foundation::setCheckedDirectoryHookForTesting({});
            // Demands one check of the caches folder for each read: 0 would mean that no swap took
            // place, 2 that the folder was checked a second time.
            EXPECT_EQ(swaps, 1);
            fs::remove(caches);
            fs::rename(moved, caches);
        }
    }

    // A bundle handed out keeps reading the folder it was given, wherever that folder has gone.
    const auto held = shared->NSBundle();
    ASSERT_TRUE(held);
    fs::rename(bundle, moved);
    // The copy comes from `moved`, since the real bundle is there now, and takes the old path that
    // a lookup by name would find.
    plantDecoy(moved, bundle);
    CardCaptureLocalizer localizer("en", held);
    EXPECT_EQ(localizer.localizeString("done"), "Done");
    const auto logo = held->contents("CreditCardLogos/icon_visa_large@2x", "png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(*logo, readFile(moved + "/CreditCardLogos/icon_visa_large@2x.png"));
}

TEST_F(CardCaptureBundleTest, APreloadRacingTheMainThreadAndAWorkerUnpacksWhole) {
    // Earlier tests in the same process may have raised this count, so only a rise from here on
    // tells that a preload has finished.
    const std::size_t preloads = CardCaptureLocalizer::completedPreloadsForTesting();
    std::thread reader([] {
        for (int i = 0; i < 100; ++i)
            if (auto b = CardCaptureBundle::sharedInstance()) b->NSBundle();
    });
    CardCaptureUtilities::preloadCardCapture();
    for (int i = 0; i < 100; ++i) {
        auto bundle = CardCaptureBundle::sharedInstance();
        ASSERT_TRUE(bundle);
        EXPECT_TRUE(bundle->NSBundle());
    }
    reader.join();
    // The preload's worker is done within a bounded wait.
    for (int i = 0; i < 5000 && CardCaptureLocalizer::completedPreloadsForTesting() == preloads; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait gives up after 5000 sleeps of one millisecond, at least five seconds, so a worker
    // that never finishes ends in a failure here and not in a hang.
    EXPECT_GT(CardCaptureLocalizer::completedPreloadsForTesting(), preloads);
    const auto entries = CardCaptureBundle::expandBundle();
    ASSERT_TRUE(entries);
    for (const auto& [path, contents] : *entries)
        EXPECT_TRUE(readFile(cache.path() + "/CardCaptureBundle.bundle/" + path) == contents) << path;

    // Gone while the process runs: the next request unpacks again, on whichever thread asks.
    fs::remove_all(cache.path());
    // Both threads ask while the folder is gone, so either may be the one to unpack. Each must
    // still get a usable bundle, and the files must be whole afterwards.
    std::thread again([] { EXPECT_TRUE(CardCaptureBundle::sharedInstance()->NSBundle()); });
    EXPECT_TRUE(CardCaptureBundle::sharedInstance()->NSBundle());
    again.join();
    for (const auto& [path, contents] : *entries)
        EXPECT_TRUE(readFile(cache.path() + "/CardCaptureBundle.bundle/" + path) == contents) << path;
}

TEST_F(CardCaptureBundleTest, ImagesFollowTheScaleThenTheDeviceIdiom) {
    const ui::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, yellow{1, 1, 0, 1};
    CardCaptureBundle::resetForTesting(testing::makeArchive({
        {"img.png", solidPNG(red, 1)},
        {"img@2x.png", solidPNG(green, 2)},
        {"img~ipad.png", solidPNG(blue, 1)},
        {"img@2x~iphone.png", solidPNG(yellow, 2)},
        {"noext", solidPNG(red, 1)},
    }));
    auto bundle = CardCaptureBundle::sharedInstance();
    ASSERT_TRUE(bundle);
    struct Case {
        double scale;
        ui::UserInterfaceIdiom idiom;
        ui::Color colour;
        double imageScale;
    };
    const std::vector<Case> cases = {
        {2, ui::UserInterfaceIdiom::phone, yellow, 2},
        {2, ui::UserInterfaceIdiom::pad, green, 2},
        {1, ui::UserInterfaceIdiom::pad, blue, 1},
        {1, ui::UserInterfaceIdiom::phone, red, 1},
        {3, ui::UserInterfaceIdiom::phone, red, 1},
        {2, ui::UserInterfaceIdiom::unspecified, yellow, 2},
        {1.6, ui::UserInterfaceIdiom::phone, yellow, 1.6},  // rounds to @2x
    };
    for (const auto& c : cases) {
        ui::Screen::main().setScale(c.scale);
        ui::Device::current().setUserInterfaceIdiom(c.idiom);
        auto image = bundle->imageNamed("img.png");
        ASSERT_TRUE(image) << c.scale;
        EXPECT_EQ(image->pixel(1, 1), c.colour) << c.scale << " idiom " << static_cast<int>(c.idiom);
        EXPECT_DOUBLE_EQ(image->scale(), c.imageScale);
    }
    ui::Device::current().reset();
    EXPECT_TRUE(bundle->imageNamed("noext"));
    EXPECT_FALSE(bundle->imageNamed("missing.png"));
    EXPECT_FALSE(bundle->imageNamed("../img.png"));
}

TEST_F(CardCaptureBundleTest, CardTypeLogosAndNames) {
    ui::Screen::main().setScale(2);
    // The type is a character code, so '3' is the digit's code and not the number three. The codes
    // 0 and '7' below have no logo.
    for (CardCaptureCreditCardType type : {'3', '4', '5', '6', 'J'}) {
        auto logo = CardCaptureCreditCardInfo::logoForCardType(type);
        ASSERT_TRUE(logo) << type;
        EXPECT_EQ(logo->size(), (ui::Size{48, 30}));
        EXPECT_EQ(logo->scale(), 2);
    }
    EXPECT_FALSE(CardCaptureCreditCardInfo::logoForCardType(0));
    EXPECT_FALSE(CardCaptureCreditCardInfo::logoForCardType('7'));
    EXPECT_EQ(CardCaptureCreditCardInfo::displayStringForCardType('3', "es"), "American Express");
    EXPECT_EQ(CardCaptureCreditCardInfo::displayStringForCardType('J', "ja"), "JCB");
    EXPECT_EQ(CardCaptureCreditCardInfo::displayStringForCardType(1, "en"), "");
}

class CardCaptureLocalizerTest : public CardCaptureBundleTest {};

TEST_F(CardCaptureLocalizerTest, TablesChosenByMappingAndFallback) {
    struct Case {
        std::string language;
        std::string table;
        std::string done;
    };
    // A region without a table falls back to its language, so es_CL uses es, while es_MX has a
    // table of its own. Some names are mapped: no becomes nb, zh_HK becomes zh-Hant, en_IE becomes
    // en_GB. A language with no table gets English, and so does ES_mx, though NO and zh_cn are
    // accepted in an unusual case.
    const std::vector<Case> cases = {
        {"es", "es", "Hecho"},        {"es_CL", "es", "Hecho"},     {"es_MX", "es_MX", "Listo"},
        {"pt_PT", "pt", "Concluído"}, {"no", "nb", "Ferdig"},       {"NO", "nb", "Ferdig"},
        {"zh_HK", "zh-Hant", "完成"}, {"zh_cn", "zh-Hans", "完成"}, {"zh_TW", "zh-Hant_TW", "完成"},
        {"en_IE", "en_GB", "Done"},   {"en_UK", "en_GB", "Done"},   {"xx", "en", "Done"},
        {"", "en", "Done"},           {"ES_mx", "en", "Done"},      {"de_CH", "de", "Fertig"},
    };
    auto bundle = CardCaptureBundle::sharedInstance()->NSBundle();
    for (const auto& c : cases) {
        CardCaptureLocalizer localizer(c.language, bundle);
        EXPECT_EQ(localizer.tableName(), c.table) << c.language;
        EXPECT_EQ(localizer.languageOrLocale(), c.language);
        EXPECT_EQ(localizer.localizeString("done"), c.done) << c.language;
        // Holds for each table named above, the regional ones too, so a key added to one of them
        // has to be added to the others, and this number raised.
        EXPECT_EQ(localizer.stringsDictionary().size(), 35u);
        EXPECT_TRUE(std::is_sorted(localizer.sortedKeys().begin(), localizer.sortedKeys().end()));
    }
    CardCaptureLocalizer none("es", std::nullopt);
    EXPECT_EQ(none.localizeString("done"), "");
}

TEST_F(CardCaptureLocalizerTest, LookupsResolveTheLanguageWithTheLocale) {
    struct Case {
        std::string locale;
        std::vector<std::string> preferred;
        std::string language;
        std::string resolved;
        std::string key;
        std::string text;
    };
    // The language asked for takes the locale's region when both name the same language: es in
    // es_PE becomes es_PE, but en there stays en. A region that is given is kept, with the dash
    // turned into an underscore: fr-CA becomes fr_CA. Chinese keeps the dash before its script,
    // and zh-hant becomes zh-Hant_HK even in en_HK, though zh-Hans in en_US gets no region.
    const std::vector<Case> cases = {
        {"es_PE", {"es-PE"}, "", "es_PE", "done", "Hecho"},
        {"es_PE", {"es-PE"}, "es", "es_PE", "manual_entry", "Introducir manualmente"},
        {"es_MX", {"es-MX"}, "es", "es_MX", "manual_entry", "Ingresar manualmente"},
        {"es_PE", {"es-PE"}, "en", "en", "done", "Done"},
        {"es_PE", {"es-PE"}, "e", "es_PE", "done", "Hecho"},
        {"en_US", {"en-US"}, "fr-CA", "fr_CA", "cancel", "Annuler"},
        {"en_US", {"en-US"}, "en-GB", "en_GB", "done", "Done"},
        {"en_US", {"en-US"}, "pt-BR_x", "pt_BR", "entry_postal_code", "CEP"},
        {"zh_TW", {"zh-Hant-TW"}, "zh-Hant", "zh-Hant_TW", "card_info", "信用卡資料"},
        {"en_HK", {"en-HK"}, "zh-hant", "zh-Hant_HK", "card_info", "卡片資料"},
        // Only a lower-case "zh" keeps its dash: this one becomes an underscore name no table has.
        {"en_HK", {"en-HK"}, "ZH-HANT", "ZH_HANT", "card_info", "Card Info"},
        {"en_US", {"en-US"}, "zh-Hans", "zh-Hans", "done", "完成"},
        {"zh_CN", {"zh-Hans-CN"}, "zh-Hans", "zh-Hans_CN", "cancel", "取消"},
        {"C", {"en-US"}, "es", "es", "done", "Hecho"},
    };
    for (const auto& c : cases) {
        foundation::Locale::setCurrentForTesting(c.locale);
        foundation::Locale::setPreferredLanguagesForTesting(c.preferred);
        EXPECT_EQ(CardCaptureResolvedLanguage(c.language), c.resolved) << c.language << " in " << c.locale;
        EXPECT_EQ(CardCaptureLocalizedString(c.key, c.language), c.text) << c.language << " in " << c.locale;
    }
    // The last case left the locale at "C", so it is set again for the lookups below.
    foundation::Locale::setCurrentForTesting("es_PE");
    EXPECT_EQ(CardCaptureLocalizedString("scan_guide", "es"),
              "Mantén la tarjeta aquí.\nSe escaneará automáticamente.");
    EXPECT_EQ(CardCaptureLocalizedString("", "es"), "");
}

TEST_F(CardCaptureLocalizerTest, MissingKeysFallBackToEnglishAndValuesAreCleaned) {
    // The German table lacks "done" and the French one cannot be parsed: two different ways to
    // reach the English text. In the English value, `\\t` is a backslash and a t in the file,
    // which reading the table turns into a tab.
    CardCaptureBundle::resetForTesting(testing::makeArchive({
        {"strings/en.strings",
         foundation::dataFromString("\"done\" = \"Done\";\n\"wait\" = \" \\t Wait...  for  it\\t \";")},
        {"strings/de.strings", foundation::dataFromString("\"wait\" = \"Warte...\";")},
        {"strings/fr.strings", foundation::dataFromString("not a strings table")},
    }));
    EXPECT_EQ(CardCaptureLocalizedString("done", "de"), "Done");
    EXPECT_EQ(CardCaptureLocalizedString("wait", "de"), "Warte\u2026");
    EXPECT_EQ(CardCaptureLocalizedString("wait", "en"), "Wait\u2026 for it");
    EXPECT_EQ(CardCaptureLocalizedString("done", "fr"), "Done");  // an unreadable table has no entries
    EXPECT_EQ(CardCaptureLocalizedString("absent", "de"), "");

    // Dots are replaced in threes from the left, so four of them give an ellipsis and one dot.
    // Pairs of spaces become one in a single pass, so four spaces leave two. Spaces and tabs are
    // trimmed at the ends, but a line break stays.
    const std::vector<std::pair<std::string, std::string>> cleanups = {
        {"", ""},        {" \t ", ""},     {"a    b", "a  b"}, {"a...b....", "a\u2026b\u2026."},
        {" x\n", "x\n"}, {"\tOK\t", "OK"},
    };
    for (const auto& [value, cleaned] : cleanups)
        EXPECT_EQ(CardCaptureLocalizer::filterOutCommonErrors(value), cleaned) << value;
}

TEST_F(CardCaptureLocalizerTest, AMissingKeyAlertGoesToTheTopControllerElseToTheLog) {
    {
        // No window has been made in this test yet, so there is no controller to present on and
        // the message goes to the log. The inner block ends this capture before the next one
        // starts.
        foundation::LogCapture log;
        EXPECT_EQ(CardCaptureLocalizedStringWithAlert("no_such_key", "es", true), "");
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("No es string for key 'no_such_key'"));
    }
    auto window = ui::Window::create({0, 0, 320, 480});
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    foundation::LogCapture log;
    // Three lookups with the same window: a key that is found presents nothing, an absent key
    // through the plain lookup presents nothing, and only an absent key with the alert asked for
    // presents one.
    EXPECT_EQ(CardCaptureLocalizedStringWithAlert("done", "es", true), "Hecho");
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(CardCaptureLocalizedString("no_such_key", "es"), "");
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(CardCaptureLocalizedStringWithAlert("no_such_key", "es", true), "");
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Missing Key");
    EXPECT_EQ(alert->message, "No es string for key 'no_such_key'");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title, "OK");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(CardCaptureLocalizerTest, RightToLeftLanguagesAlignRight) {
    // Arabic and Hebrew align right, with a region or in capitals too; the other names here align
    // left, the one-letter "x" included.
    const std::vector<std::pair<std::string, ui::TextAlignment>> cases = {
        {"ar", ui::TextAlignment::right},   {"he_IL", ui::TextAlignment::right},
        {"AR", ui::TextAlignment::right},   {"en", ui::TextAlignment::left},
        {"es_PE", ui::TextAlignment::left}, {"x", ui::TextAlignment::left},
    };
    for (const auto& [language, alignment] : cases)
        EXPECT_EQ(CardCaptureLocalizer::textAlignmentForLanguageOrLocale(language), alignment) << language;
    foundation::Locale::setPreferredLanguagesForTesting(std::vector<std::string>{"he-IL", "en-US"});
    EXPECT_EQ(CardCaptureLocalizer::textAlignmentForLanguageOrLocale(""), ui::TextAlignment::right);
}

}  // namespace
}  // namespace tarvo
