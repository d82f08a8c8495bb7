// The host finds the module by name and ordinal: pin the export directory.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Export {
  std::string name;
  DWORD ordinal;
};

// Reads the export directory straight from the file, as the loader would.
std::vector<Export> ReadExports(const char* path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, and the first call of at then throws
  // "truncated".
  std::vector<char> image((std::istreambuf_iterator<char>(in)), {});
  auto at = [&](size_t off, size_t len) -> const char* {
    // Subtracting instead of adding keeps the check from wrapping around. With 100 bytes, offset
    // 90 and length 20, 20 is more than the 10 left, so it throws.
    if (off > image.size() || len > image.size() - off) throw std::runtime_error("truncated");
    return image.data() + off;
  };
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(at(dos->e_lfanew, sizeof(IMAGE_NT_HEADERS32)));
  // The section table follows the optional header, whose length is taken from the file header and
  // not from the structure's size.
  auto sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      at(dos->e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader,
         nt->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER)));
  // Turns an address in the loaded image into a position in the file. For a section at 0x2000
  // whose data starts at 0x600, the address 0x2010 becomes 0x610.
  auto fileOffset = [&](DWORD rva) -> size_t {
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
      const auto& s = sections[i];
      // Either size can be the larger one, through padding in the file or zero-filled memory, so
      // the larger is used.
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
        return rva - s.VirtualAddress + s.PointerToRawData;
    }
    throw std::runtime_error("rva outside sections");
  };
  const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(at(fileOffset(dir.VirtualAddress), sizeof(IMAGE_EXPORT_DIRECTORY)));
  auto names = reinterpret_cast<const DWORD*>(at(fileOffset(exp->AddressOfNames), exp->NumberOfNames * 4));
  auto ordinals = reinterpret_cast<const WORD*>(at(fileOffset(exp->AddressOfNameOrdinals), exp->NumberOfNames * 2));
  std::vector<Export> result;
  // The two arrays run in parallel. The stored value is an index counted from zero, and adding the
  // directory's base gives the real ordinal: index 0 with base 1 is ordinal 1.
  for (DWORD i = 0; i < exp->NumberOfNames; ++i)
    result.push_back({at(fileOffset(names[i]), 1), ordinals[i] + exp->Base});
  // The directory lists its exports by name. Sorting by ordinal lets the test check names and
  // numbers against each other.
  std::sort(result.begin(), result.end(), [](auto& a, auto& b) { return a.ordinal < b.ordinal; });
  return result;
}

}  // namespace

// Names must match letter for letter, including "Exended", and carry no calling-convention
// decoration. Because the ordinals follow the alphabet from 1, a new export in the middle would
// shift all those after it.
TEST(ExportTable, TwentySevenPlainNamesWithAlphabeticalOrdinals) {
  const char* expected[] = {
      "QVDLLCaptureEndoSeriesFrom", "QVDLLCaptureImages", "QVDLLCaptureImagesEX",
      "QVDLLCaptureImagesInto", "QVDLLDisplayOptions", "QVDLLGetDescription",
      "QVDLLGetDescriptiveName", "QVDLLGetErrorMessage", "QVDLLGetExendedVersionInformation",
      "QVDLLGetNextImage", "QVDLLGetNumberOfCapturedImages", "QVDLLGetSupportedClassUIDs",
      "QVDLLGetSupportedModalities", "QVDLLGetType", "QVDLLGetTypeDescription",
      "QVDLLPurgeImages", "QVDLLSetAdvancedImageDisplayCallback",
      "QVDLLSetCreateDisplayImageCallback", "QVDLLSetImageExtensionDirectory",
      "QVDLLSetMainWindow", "QVDLLSetSafetyCacheCallback", "QVDLLSetSafetyCacheDeleteCallback",
      "QVDLLSetSaveAsYouGoCallback", "QVDLLSetStorageDirectory", "QVDLLSetTranslateCallback",
      "QVDLLSupportsImageClassUID", "QVDLLSupportsModality"};
  auto exports = ReadExports("Sevrin.QVDLL");
  // Fatal on purpose: with more exports than expected names, the loop would read past the end of
  // the array.
  ASSERT_EQ(exports.size(), std::size(expected));
  for (size_t i = 0; i < exports.size(); ++i) {
    EXPECT_EQ(exports[i].name, expected[i]);
    EXPECT_EQ(exports[i].ordinal, i + 1) << exports[i].name;
  }
}
