/*
 * Checks path splitting, file and folder operations, registry reads and temporary work folders, on
 * real files and keys. File tests work inside a ScratchFolder, and registry tests under a key of
 * their own that the fixture deletes. Some failures also leave a shared last error text and code,
 * which the tests read directly after the failing call. Several steps depend on earlier ones:
 * a_2.txt, for instance, has to exist for the numbering check before it is deleted.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/ScratchFolder.h"
#include "support/KSPPaths.h"
#include "support/KSPRegistry.h"
#include "support/KSPTempFileTracker.h"
#include "support/Translator.h"

namespace {

CString Root(const char* path) {
  CString root;
  GetPathRoot(path, &root);
  return root;
}

TEST(PathNames, RootsOfDriveAndNetworkPaths) {
  // The root carries no trailing backslash and the rest no leading one. A share root takes in
  // server and share name, so \\srv\share\dir\f splits after share; a single letter without a
  // colon is no root.
  struct Case { const char* path; const char* root; const char* rest; };
  const Case cases[] = {
      {"C:\\a\\b", "C:", "a\\b"},
      {"C:", "C:", ""},
      {"\\\\srv\\share\\dir\\f", "\\\\srv\\share", "dir\\f"},
      {"\\\\srv\\share", "\\\\srv\\share", ""},
      {"\\\\srv", "\\\\srv", ""},
      {"rel\\x", "", "rel\\x"},
      {"C", "", "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CString root, rest;
    SplitPathRoot(c.path, &root, &rest);
    EXPECT_EQ(root, c.root);
    EXPECT_EQ(rest, c.rest);
  }
  EXPECT_TRUE(IsUncShareRoot("\\\\srv\\share"));
  EXPECT_FALSE(IsUncShareRoot("\\\\srv\\share\\dir"));
  EXPECT_FALSE(IsUncPath("\\\\"));
  EXPECT_TRUE(FolderExists("Q:"));  // whether drive Q exists or not
  EXPECT_TRUE(FolderExists("Q:\\"));
  EXPECT_FALSE(FolderExists(""));
  EXPECT_FALSE(PathExists(nullptr));
  EXPECT_EQ(Root("C:\\x"), "C:");
}

TEST(PathNames, SplittingAndCleaning) {
  CString name, folder, base, ext;
  SplitFileName("C:\\a\\b.txt", &name, &folder);
  EXPECT_EQ(name, "b.txt");
  EXPECT_EQ(folder, "C:\\a");
  SplitFileName("bare.exe", &name, &folder);
  EXPECT_EQ(name, "bare.exe");
  EXPECT_EQ(folder, "");
  SplitExtension("C:\\dir.v2\\file", &base, &ext);  // the dot of the folder
  EXPECT_EQ(base, "C:\\dir");
  EXPECT_EQ(ext, "v2\\file");
  CString path("C:\\a\\\\");
  RemoveTrailingBackslashes(&path);
  EXPECT_EQ(path, "C:\\a");
  path = "\\.\\C:\\x\\.\\.\\y";
  CollapseDotSegments(&path);
  EXPECT_EQ(path, "\\.\\C:\\x\\y");
  EXPECT_TRUE(EndsWithBackslash("C:\\"));
  EXPECT_FALSE(EndsWithBackslash(""));
}

TEST(PathNames, SafeFileNames) {
  EXPECT_EQ(MakeFileNameSafe("a:b/c\xE9\td", false, false), "a_b_c__d");
  // With both flags true, space and dot survive while the bar still becomes an underscore; with
  // both false, space and dot are replaced too.
  EXPECT_EQ(MakeFileNameSafe("x y.z-~_|", true, true), "x y.z-~__");
  EXPECT_EQ(MakeFileNameSafe("x y.z", false, false), "x_y_z");
  // An empty name gets a made-up one; SpanIncluding returning the whole text proves that it holds
  // only lower-case hex digits.
  CString stamp = MakeFileNameSafe("", false, false);
  EXPECT_FALSE(stamp.IsEmpty());
  EXPECT_EQ(stamp.SpanIncluding("0123456789abcdef"), stamp);
}

TEST(PathFiles, UniqueNamesAttributesAndTimes) {
  ScratchFolder folder;
  ScratchFolder::Write(folder.File("a.txt"), {1});
  ScratchFolder::Write(folder.File("a_2.txt"), {1, 2});
  // a.txt and a_2.txt are taken, so the numbering, which starts at 2, goes on to a_3.txt. An empty
  // extension adds no dot.
  EXPECT_EQ(MakeUniqueFileName(folder.Path().c_str(), "a", "txt"), CString(folder.File("a_3.txt").c_str()));
  EXPECT_EQ(MakeUniqueFileName(folder.Path().c_str(), "b", ""), CString(folder.File("b").c_str()));

  std::string file = folder.File("a_2.txt");
  EXPECT_EQ(GetFileLength(file.c_str()), 2u);
  EXPECT_EQ(GetFileLength(folder.File("none").c_str()), 0u);
  int64_t modified = 0;
  EXPECT_TRUE(GetFileTimes(file.c_str(), &modified, nullptr, nullptr));
  EXPECT_NEAR(double(modified), double(time(nullptr)), 120.0);
  EXPECT_EQ(GetFileModifiedTime(file.c_str()), uint64_t(uint32_t(modified)));
  EXPECT_EQ(GetFileModifiedTime(folder.File("none").c_str()), 0u);

  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(IsFileReadOnly(file.c_str()));
  EXPECT_TRUE(ClearReadOnlyAttribute(file.c_str()));
  EXPECT_FALSE(IsFileReadOnly(file.c_str()));
  EXPECT_TRUE(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);  // only the one bit
  EXPECT_FALSE(ClearReadOnlyAttribute(folder.File("none").c_str()));
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(DeleteFileForce(file.c_str()));
  EXPECT_FALSE(PathExists(file.c_str()));
  EXPECT_TRUE(DeleteFileForce(file.c_str()));  // nothing there
}

TEST(PathFiles, FolderTreesAndSearches) {
  ScratchFolder folder;
  std::string deep = folder.File("x\\y\\z\\\\");
  EXPECT_TRUE(CreateFolderTree(deep.c_str()));
  EXPECT_TRUE(FolderExists(folder.File("x\\y\\z").c_str()));
  EXPECT_TRUE(IsDotFolder(".."));
  EXPECT_TRUE(IsDotFolder(folder.File("x\\.").c_str()));
  EXPECT_FALSE(IsDotFolder(folder.File("x").c_str()));

  ScratchFolder::Write(folder.File("x\\f1.dat"), {1});
  ScratchFolder::Write(folder.File("x\\f2.dat"), {1});
  CStringArray found;
  found.Add("earlier");
  // x holds the folder y and two files, which makes 3; the entry already in the array isn't
  // counted, nor are the dot folders.
  EXPECT_EQ(FindFiles(folder.File("x").c_str(), "*", &found, false, false), 3);
  EXPECT_EQ(FindFiles(folder.File("x").c_str(), "*", &found, true, true), 3);
  EXPECT_EQ(FindFiles(folder.File("x").c_str(), "*.none", &found, true, true), 0);

  // A read-only file kept keeps its folder.
  std::string locked = folder.File("x\\y\\ro.dat");
  ScratchFolder::Write(locked, {1});
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  // Without force the read-only file stays and the call returns false, yet other contents are
  // still deleted: f1.dat is gone afterwards.
  EXPECT_FALSE(DeleteFolderTree(folder.File("x").c_str(), false));
  EXPECT_TRUE(PathExists(locked.c_str()));
  EXPECT_FALSE(PathExists(folder.File("x\\f1.dat").c_str()));
  EXPECT_TRUE(DeleteFolderTree(folder.File("x").c_str(), true));
  EXPECT_FALSE(PathExists(folder.File("x").c_str()));
  EXPECT_TRUE(DeleteFolderTree(folder.File("missing").c_str(), true));
}

TEST(PathFiles, ReadWholeFileResults) {
  ScratchFolder folder;
  ScratchFolder::Write(folder.File("empty"), {});
  ScratchFolder::Write(folder.File("data"), {'a', 'b', 'c'});
  // The 99 shows that a failed read writes 0 to the size. The buffer read further down ends with a
  // zero that its size of 3 leaves out.
  UINT size = 99;
  EXPECT_FALSE(ReadWholeFile(folder.File("empty").c_str(), &size, 0x40));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(GetLastErrorText(), "The file was empty");
  EXPECT_FALSE(ReadWholeFile(folder.File("none").c_str(), &size, 0x40));
  EXPECT_EQ(GetLastErrorText(), "The file did not exist");
  auto data = ReadWholeFile(folder.File("data").c_str(), &size, 0x40);
  ASSERT_TRUE(data);
  EXPECT_EQ(size, 3u);
  EXPECT_STREQ(data.get(), "abc");
}

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and tick count keep the keys of parallel runs apart, and TearDown deletes the
    // whole key.
    key = "Software\\SevrinTests\\" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount());
  }
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str()); }
  void Set(const char* name, DWORD type, const void* data, DWORD size) {
    CKSPRegistryKey k;
    // ASSERT_TRUE leaves only this helper on failure; the test that called it carries on.
    ASSERT_TRUE(RegistryCreateKey(HKEY_CURRENT_USER, key.c_str(), &k));
    RegSetValueExA(k.Get(), name, 0, type, static_cast<const BYTE*>(data), size);
  }
  std::string key;
};

TEST_F(RegistryTest, DwordsAndStrings) {
  EXPECT_TRUE(RegistryWriteDword(HKEY_CURRENT_USER, key.c_str(), "NOP", 1));  // creates the key
  DWORD value = 0;
  EXPECT_TRUE(RegistryReadDword(HKEY_CURRENT_USER, key.c_str(), "NOP", &value));
  EXPECT_EQ(value, 1u);
  // The bytes are stored as 04 03 02 01, and reading them in big-endian order gives 0x04030201.
  DWORD bigEndian = 0x01020304;
  Set("Big", REG_DWORD_BIG_ENDIAN, &bigEndian, 4);
  EXPECT_TRUE(RegistryReadDword(HKEY_CURRENT_USER, key.c_str(), "Big", &value));
  EXPECT_EQ(value, 0x04030201u);
  // The 14 bytes are the 13 written out plus the literal's own zero, which ends the list. In the
  // next value, size 3 omits the terminator, so the reader has to add it.
  Set("Multi", REG_MULTI_SZ, "first\0second\0", 14);
  Set("Unterminated", REG_SZ, "abc", 3);
  CString text;
  EXPECT_TRUE(RegistryReadString(HKEY_CURRENT_USER, key.c_str(), "Multi", &text));
  EXPECT_EQ(text, "first");
  EXPECT_TRUE(RegistryReadString(HKEY_CURRENT_USER, key.c_str(), "Unterminated", &text));
  EXPECT_EQ(text, "abc");
}

TEST_F(RegistryTest, FailuresLeaveTheirCodeAndText) {
  DWORD value = 0;
  CString text;
  std::string missingKey = key + "\\none";
  EXPECT_FALSE(RegistryReadDword(HKEY_CURRENT_USER, missingKey.c_str(), "X", &value));
  EXPECT_EQ(GetLastErrorCode(), 0x50000000u);
  EXPECT_EQ(GetLastErrorText(), CString(("Unable to open the key " + missingKey).c_str()));
  // This write creates the key, so the next read fails on the value rather than on the key.
  RegistryWriteDword(HKEY_CURRENT_USER, key.c_str(), "Number", 5);
  EXPECT_FALSE(RegistryReadDword(HKEY_CURRENT_USER, key.c_str(), "Other", &value));
  EXPECT_EQ(GetLastErrorText(), CString(("Unable to open the value 'Other' under the key " + key).c_str()));
  EXPECT_FALSE(RegistryReadString(HKEY_CURRENT_USER, key.c_str(), "Number", &text));
  EXPECT_EQ(GetLastErrorCode(), 0x50000001u);
  EXPECT_EQ(GetLastErrorText(), "The specified key and value contained an incompatible type");
}

TEST(TempFileTracker, WorkFoldersComeAndGo) {
  ScratchFolder folder;
  CString id;
  {
    CKSPTempFileTracker tracker;
    EXPECT_TRUE(tracker.SetBaseFolder((folder.Path() + "\\base\\").c_str()));
    EXPECT_EQ(tracker.GetBaseFolder(), CString((folder.Path() + "\\base").c_str()));
    int first = tracker.CreateWorkFolder();
    int second = tracker.CreateWorkFolder();
    ASSERT_EQ(first, 1);
    ASSERT_EQ(second, 2);
    CString a = tracker.GetWorkFolder(first), b = tracker.GetWorkFolder(second);
    EXPECT_EQ(a.Left(tracker.GetBaseFolder().GetLength() + 4), tracker.GetBaseFolder() + "\\WIP");
    // The last P is that of WIP, so the text after it is the folder's number; the second folder
    // has the next one.
    EXPECT_EQ(atol(b.Mid(a.ReverseFind('P') + 1)), atol(a.Mid(a.ReverseFind('P') + 1)) + 1);
    EXPECT_EQ(tracker.GetWorkFolder(-1), tracker.GetBaseFolder());
    ScratchFolder::Write(std::string(a) + "\\image.raw", {1, 2});
    // A read-only file makes a plain delete fail, so RemoveWorkFolder has to deal with the
    // attribute to empty the folder.
    SetFileAttributesA((std::string(a) + "\\image.raw").c_str(), FILE_ATTRIBUTE_READONLY);
    tracker.RemoveWorkFolder(first);
    EXPECT_FALSE(PathExists(a));
    EXPECT_EQ(tracker.GetWorkFolder(first), tracker.GetBaseFolder());
    id = b;
  }
  EXPECT_FALSE(PathExists(id));  // removed at destruction
  EXPECT_TRUE(FolderExists((folder.Path() + "\\base").c_str()));
}

}  // namespace
