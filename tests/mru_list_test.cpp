// The recently-used file list: adding, clicking, dropping missing files, loading and storing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_registry.h"
#include "shell/mru_list.h"
#include "shell_test_support.h"

namespace quarvel {
namespace {

using test::TempFolder;
using Items = std::vector<std::string>;

constexpr RegistryRoot CU = RegistryRoot::CurrentUser;
const std::string kKey = "Software\\Quarvel\\MRU Items";

class MruListTest : public ::testing::Test {
 protected:
  MruListTest() {
    list.onChange = [this] { ++changes; };
  }
  TempFolder temp;
  FileRegistry registry{temp / "Quarvel"};
  TdfsMRUFileList list;
  int changes = 0;
};

TEST_F(MruListTest, AddMovesToTheTopAndKeepsFour) {
  for (const char* p : {"/d/A.jam", "/d/B.jam", "/d/C.jam", "/d/D.jam"}) list.add(p);
  EXPECT_EQ(list.items(), (Items{"/d/D.jam", "/d/C.jam", "/d/B.jam", "/d/A.jam"}));
  list.add("/d/B.jam");  // listed already: moves up
  EXPECT_EQ(list.items(), (Items{"/d/B.jam", "/d/D.jam", "/d/C.jam", "/d/A.jam"}));
  list.add("/d/E.jam");  // a fifth file drops the oldest
  EXPECT_EQ(list.items(), (Items{"/d/E.jam", "/d/B.jam", "/d/D.jam", "/d/C.jam"}));
  list.add("/d/E.jam");
  EXPECT_EQ(list.items().size(), 4u);
  EXPECT_EQ(changes, 7);
}

// Names that differ only in letter case are two files on a file system that tells case apart,
// and one on a file system that ignores it, where both spellings reach the same file (made here
// with a hard link, which is what such a file system shows).
TEST_F(MruListTest, LetterCaseMakesTwoEntriesUnlessBothNamesReachOneFile) {
  enum class Files { None, Two, OneUnderBoth };
  const struct {
    const char* name;
    Files files;
    Items items;  // after adding "Track.jam", then "track.jam"
  } cases[] = {
      {"no files", Files::None, {"track.jam", "Track.jam"}},
      {"two files", Files::Two, {"track.jam", "Track.jam"}},
      {"one file under both names", Files::OneUnderBoth, {"track.jam"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = temp / c.name;
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string upper = folder + "/Track.jam", lower = folder + "/track.jam";
    if (c.files != Files::None) test::writeText(upper, "x");
    if (c.files == Files::Two) test::writeText(lower, "y");
    if (c.files == Files::OneUnderBoth) {
      ASSERT_EQ(::link(upper.c_str(), lower.c_str()), 0);
    }
    TdfsMRUFileList fresh;
    fresh.add(upper);
    fresh.add(lower);
    Items expected;
    for (const std::string& name : c.items) expected.push_back(folder + "/" + name);
    EXPECT_EQ(fresh.items(), expected);
  }
}

TEST_F(MruListTest, AClickRemovesTheEntryBeforeTheEventAndOpeningPutsItOnTop) {
  for (const char* p : {"C", "B", "A"}) list.add(p);
  ASSERT_EQ(list.items(), (Items{"A", "B", "C"}));
  Items seenInHandler;
  std::string clicked;
  list.OnMRUItemClick = [&](const std::string& path) {
    clicked = path;
    seenInHandler = list.items();
    list.add(path);  // opened successfully
  };
  changes = 0;
  list.clickItem(2);
  EXPECT_EQ(clicked, "C");
  EXPECT_EQ(seenInHandler, (Items{"A", "B"}));
  EXPECT_EQ(list.items(), (Items{"C", "A", "B"}));
  EXPECT_EQ(changes, 2);

  list.OnMRUItemClick = [](const std::string&) {};  // the file did not load: it stays removed
  list.clickItem(0);
  EXPECT_EQ(list.items(), (Items{"A", "B"}));
  list.clickItem(5);  // no such entry
  EXPECT_EQ(list.items(), (Items{"A", "B"}));
  EXPECT_EQ(list.takeItem(1), "B");
  EXPECT_EQ(list.takeItem(1), "");
  EXPECT_EQ(list.items(), (Items{"A"}));
}

TEST_F(MruListTest, MissingFilesAreDropped) {
  const std::string a = temp / "a.jam", c = temp / "c.jam";
  test::writeText(a, "x");
  test::writeText(c, "x");
  for (const std::string& p : {c, temp / "gone.jam", a, temp.path()}) list.add(p);  // a folder is no file
  changes = 0;
  list.removeMissingFiles();
  EXPECT_EQ(list.items(), (Items{a, c}));
  EXPECT_EQ(changes, 1);
  list.removeMissingFiles();
  EXPECT_EQ(changes, 1);  // nothing changed, nothing to rebuild
}

TEST_F(MruListTest, LoadsEveryStoredValueInOrderAndTrimsOnTheNextAdd) {
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"F5", "/d/1.jam"}, {"F0", "/d/2.jam"}, {"Empty", ""},       {"x", "/d/3.jam"},
      {"F1", "/d/4.jam"}, {"F2", "/d/5.jam"}, {"F3", "/d/6.jam"},
  };
  for (const auto& [name, path] : stored) registry.writeText(CU, kKey, name, path);
  list.add("/d/stale.jam");
  changes = 0;
  list.load(registry);
  EXPECT_EQ(list.items(), (Items{"/d/1.jam", "/d/2.jam", "/d/3.jam", "/d/4.jam", "/d/5.jam", "/d/6.jam"}));
  EXPECT_EQ(changes, 1);
  list.add("/d/new.jam");
  EXPECT_EQ(list.items(), (Items{"/d/new.jam", "/d/1.jam", "/d/2.jam", "/d/3.jam"}));
}

TEST_F(MruListTest, LoadingWithoutAKeyCreatesTheParentOnly) {
  list.load(registry);
  EXPECT_TRUE(list.items().empty());
  EXPECT_TRUE(registry.keyExists(CU, "Software\\Quarvel"));
  EXPECT_FALSE(registry.keyExists(CU, kKey));
}

TEST_F(MruListTest, StoreRewritesTheKeyAndAnEmptyListLeavesNone) {
  registry.writeText(CU, kKey, "Old", "/d/old.jam");
  for (const char* p : {"/d/c.jam", "/d/b.jam", "/d/a.jam"}) list.add(p);
  list.store(registry);
  EXPECT_EQ(registry.valueNames(CU, kKey), (Items{"F0", "F1", "F2"}));
  EXPECT_EQ(registry.readText(CU, kKey, "F0"), "/d/a.jam");
  EXPECT_EQ(registry.readText(CU, kKey, "F2"), "/d/c.jam");

  TdfsMRUFileList next;
  next.load(registry);
  EXPECT_EQ(next.items(), list.items());

  list.clear();
  EXPECT_TRUE(list.items().empty());
  list.store(registry);
  EXPECT_FALSE(registry.keyExists(CU, kKey));
  EXPECT_TRUE(registry.keyExists(CU, "Software\\Quarvel"));
}

// Two editors closing at the same moment: every list ever stored is exactly one editor's list,
// never a mix, never with duplicates or evicted entries back. The two processes store their
// lists over and over while this one reads the key; whatever the interleaving, each read must
// find one of the two lists whole.
TEST_F(MruListTest, TwoEditorsStoringAtOnceNeverMixTheirLists) {
  const std::vector<Items> lists = {{"/a/1.jam", "/a/2.jam", "/a/3.jam", "/a/4.jam"},
                                    {"/b/1.jam", "/b/2.jam", "/b/3.jam"}};
  FileRegistry(temp / "Quarvel").createKey(CU, kKey);
  std::vector<pid_t> writers;
  for (const Items& items : lists) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int code = 0;
      try {
        FileRegistry store(temp / "Quarvel");
        TdfsMRUFileList mine;
        for (auto it = items.rbegin(); it != items.rend(); ++it) mine.add(*it);
        for (int round = 0; round < 60; ++round) mine.store(store);
      } catch (...) {
        code = 1;
      }
      ::_exit(code);
    }
    writers.push_back(pid);
  }
  auto stored = [&] {
    TdfsMRUFileList seen;
    seen.load(registry);
    return seen.items();
  };
  auto isOneList = [&](const Items& items) { return items.empty() || items == lists[0] || items == lists[1]; };
  std::size_t running = writers.size();
  while (running > 0) {
    const Items items = stored();
    EXPECT_TRUE(isOneList(items)) << ::testing::PrintToString(items);
    running = 0;
    for (pid_t& pid : writers) {
      if (pid == 0) continue;
      int status = 0;
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pid = 0;
      } else {
        ++running;
      }
    }
  }
  const Items last = stored();
  EXPECT_TRUE(last == lists[0] || last == lists[1]) << ::testing::PrintToString(last);
}

TEST(MruCaption, PositionCharacterAndFileName) {
  struct Case {
    std::size_t index;
    std::string path, caption;
  };
  const std::vector<Case> cases = {
      {0, "/data/Cars.jam", "&1 Cars.jam"}, {3, "/data/x/Track.JAM", "&4 Track.JAM"},
      {8, "/a.jam", "&9 a.jam"},            {9, "/a.jam", "&0 a.jam"},
      {10, "/a.jam", "&A a.jam"},           {35, "/a.jam", "&Z a.jam"},
      {0, "/d/R&D.jam", "&1 R&&D.jam"},     {1, "no folder.jam", "&2 no folder.jam"},
  };
  for (const Case& c : cases) EXPECT_EQ(TdfsMRUFileList::caption(c.index, c.path), c.caption) << c.index;
}

}  // namespace
}  // namespace quarvel
