// The one reader of a whole file: what is no regular file is refused by what it is, without
// blocking on a FIFO, and a file past the bound is refused before it fills the memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "text/files.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Files, ReadWholeRefusesWhatIsNoFileAndWhatIsTooLarge) {
  const fs::path dir = fs::temp_directory_path() / ("files-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "small.vn") << "main()\n";
  ASSERT_EQ(mkfifo((dir / "fifo.vn").c_str(), 0600), 0);
  std::ofstream(dir / "at.vn").close();
  fs::resize_file(dir / "at.vn", toolchain::largestFile);
  std::ofstream(dir / "past.vn").close();
  fs::resize_file(dir / "past.vn", toolchain::largestFile + 1);
  struct Case {
    std::string path, error;
  };
  const std::vector<Case> cases = {
      {(dir / "small.vn").string(), ""},
      {dir.string(), "it is a folder"},
      {(dir / "fifo.vn").string(), "it is a FIFO"},  // read, it would wait for a writer forever
      {"/dev/zero", "it is a device"},               // read, it would never end
      {(dir / "at.vn").string(), ""},
      {(dir / "past.vn").string(), "it is larger than 64 MB"},
      {(dir / "nosuch.vn").string(), "no such file or directory"},
  };
  for (const Case& c : cases) {
    const toolchain::Result<std::string> r = toolchain::readwhole(c.path);
    EXPECT_EQ(r ? "" : r.error(), c.error) << c.path;
  }
  EXPECT_EQ(toolchain::readwhole((dir / "at.vn").string())->size(), toolchain::largestFile);
  fs::remove_all(dir);
}

}  // namespace
