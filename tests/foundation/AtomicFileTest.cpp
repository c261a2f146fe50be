#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tarvo/platform/foundation/AtomicFile.h"

namespace tarvo::foundation {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AtomicFileTest, ReplacesWholeAndLeavesNoTemporaryFiles) {
    std::string pattern = (fs::temp_directory_path() / "tarvo-atomic-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    const fs::path file = dir / "table.strings";
    EXPECT_TRUE(writeFileAtomically(file.string(), "first"));
    EXPECT_EQ(read(file), "first");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(writeFileAtomically(file.string(), std::string("sec\0nd", 6), 0644, /*durable=*/false));
    EXPECT_EQ(read(file), std::string("sec\0nd", 6));
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // A missing folder or a folder in the file's place: refused, nothing left behind.
    EXPECT_FALSE(writeFileAtomically((dir / "missing" / "x").string(), "x"));
    fs::create_directory(dir / "taken");
    EXPECT_FALSE(writeFileAtomically((dir / "taken").string(), "x"));
    EXPECT_FALSE(writeFileAtomically((dir / "").string(), "x"));
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        ++entries;
        EXPECT_EQ(entry.path().filename().string().find(atomicTemporaryPrefix("")), std::string::npos)
            << entry.path();
    }
    EXPECT_EQ(entries, 2u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tarvo::foundation
