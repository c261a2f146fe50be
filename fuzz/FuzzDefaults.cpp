// Whatever lies in the defaults file: the store and the card-token table read it without harm.

#include <fstream>

#include "fuzz/FuzzSupport.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/UserDefaults.h"
#include "tarvo/util/LocalStorageCardTokens.h"
#include "tests/support/folders/OwnFolders.h"

namespace {

// A private data folder for the run, removed when the target ends: libFuzzer leaves through exit(), which
// runs the destructors of static objects.
const std::string& home() {
    static const tarvo::folders::OwnLibraryFolder folder(tarvo::folders::LibraryFolder::data, "tarvo-fuzz");
    return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto quiet = tarvo::foundation::setLogSink([](const std::string&) {});
    (void)quiet;
    const std::string file = home() + "/defaults.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto& defaults = tarvo::foundation::UserDefaults::standard();
    tarvo::fuzz::expectingOnly([&] {
        defaults.dictionaryRepresentation();
        defaults.string("TarvoApiTokens");
        defaults.dictionary("TarvoApiTokens");
        auto& tokens = tarvo::LocalStorageCardTokens::sharedInstance();
        tokens.get();
        tokens.find("tok_1");
        tokens.first("tok_1");
    });
    return 0;
}
