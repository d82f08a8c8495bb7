// The host's questions about modalities and SOP classes are answered from
// the settings that QVDLLSetStorageDirectory loads.
#include "ModuleFixture.h"

#include <cstring>
#include <vector>

#include "common/ScratchFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Lowest byte first: 68 becomes 44 00 00 00 in hexadecimal.
Bytes U32(uint32_t v) { return {Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16), Bytes::value_type(v >> 24)}; }
Bytes operator+(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }
// One list record: a length, a 64-byte code padded with zeros, and the enabled value. The length
// of 68 counts 64 + 4 and leaves out its own four bytes. The code must fit in 64 bytes, as memcpy
// does not check.
Bytes Modality(const char* code, uint32_t enabled) {
  Bytes field(64, 0);
  std::memcpy(field.data(), code, std::strlen(code));
  return U32(68) + field + U32(enabled);
}
// A settings file of defaults but for the modality list.
Bytes SettingsWithModalities(const Bytes& list) {
  Bytes teeth = U32(40) + Bytes(36, 0);
  // The values carry no tags, so their order and sizes alone place the list; changing one before
  // it shifts everything behind.
  return Bytes(80, 0) + teeth + U32(1) + U32(1) + U32(1) + Bytes(16, 0) + U32(uint32_t(-1)) + Bytes(16, 0) + U32(0) +
         Bytes(16, 0) + U32(0) + list + U32(1) + Bytes(16, 0) + U32(1) + U32(1) + U32(1) + U32(1) + U32(0) + U32(4) +
         U32(0);
}

const char kCrClass[] = "1.2.840.10008.5.1.4.1.1.1";
const char kIoClass[] = "1.2.840.10008.5.1.4.1.1.1.3";

class ModalityExports : public ModuleTest {
protected:
  void TearDown() override {
    // Back to the host's own storage for the other tests of the session.
    Api().SetStorageDirectory(host::ProgramFolder().c_str(), "SevrinHost");
    ModuleTest::TearDown();
  }
  // Destroyed with the fixture, after TearDown has pointed the module at another folder.
  ScratchFolder folder;
};

}  // namespace

TEST_F(ModalityExports, WithoutASettingsFileIOAndCR) {
  Api().SetStorageDirectory(folder.Path().c_str(), "Empty");
  EXPECT_EQ(Text(Api().GetSupportedModalities), "IO; CR");
  EXPECT_EQ(Text(Api().GetSupportedClassUIDs), std::string(kIoClass) + "; " + kCrClass);
  EXPECT_EQ(Api().SupportsModality("io"), 1);
  EXPECT_EQ(Api().SupportsModality("PX"), 0);
  // Null and empty name no modality in particular and are answered with yes, as are the class UIDs
  // below.
  EXPECT_EQ(Api().SupportsModality(nullptr), 1);
  EXPECT_EQ(Api().SupportsModality(""), 1);
  EXPECT_EQ(Api().SupportsImageClassUID(kCrClass), 1);
  EXPECT_EQ(Api().SupportsImageClassUID("1.2.840.10008.5.1.4.1.1.2"), 0);
  EXPECT_EQ(Api().SupportsImageClassUID(nullptr), 1);
  EXPECT_EQ(Api().SupportsImageClassUID(""), 1);
}

TEST_F(ModalityExports, AnswersFollowTheStoredList) {
  // The file name begins with the storage name passed below, "Clinic", followed by a fixed ending.
  ScratchFolder::Write(folder.File("Clinic_Sevrin_QVDLL.DAT"),
                       SettingsWithModalities(U32(4) + Modality("PX", 1) + Modality("CR", 0) + Modality("IO", 1) +
                                              Modality("CT", 1)));
  Api().SetStorageDirectory(folder.Path().c_str(), "Clinic");
  // The stored order is kept and the disabled CR is left out, unlike the IO-first order of the
  // defaults.
  EXPECT_EQ(Text(Api().GetSupportedModalities), "PX; IO; CT");
  EXPECT_EQ(Text(Api().GetSupportedClassUIDs),
            "1.2.840.10008.5.1.4.1.1.1.1; 1.2.840.10008.5.1.4.1.1.1.3; 1.2.840.10008.5.1.4.1.1.2");
  EXPECT_EQ(Api().SupportsModality("CR"), 0);
  EXPECT_EQ(Api().SupportsModality("ct"), 1);
  // This UID is the beginning of the enabled IO class UID, so the answer 0 needs a comparison of
  // whole UIDs.
  EXPECT_EQ(Api().SupportsImageClassUID(kCrClass), 0);
  EXPECT_EQ(Api().SupportsImageClassUID("1.2.840.10008.5.1.4.1.1.1.1"), 1);

  // A list that cannot be read whole falls back to IO and CR.
  ScratchFolder::Write(folder.File("Clinic_Sevrin_QVDLL.DAT"), SettingsWithModalities(U32(9) + Modality("PX", 1)));
  // The count promises nine records but one follows, so even the readable PX is dropped. The same
  // arguments still load the file again.
  Api().SetStorageDirectory(folder.Path().c_str(), "Clinic");
  EXPECT_EQ(Text(Api().GetSupportedModalities), "IO; CR");
}

TEST_F(ModalityExports, ShortBuffersAreCutAndTheLengthStillComesBack) {
  Api().SetStorageDirectory(folder.Path().c_str(), "Empty");
  char buffer[4] = {'#', '#', '#', '#'};
  // "IO; CR" has six characters and a terminator, hence 7. Four bytes hold three characters and
  // the terminator.
  EXPECT_EQ(Api().GetSupportedModalities(buffer, 4), 7u);
  EXPECT_STREQ(buffer, "IO;");
  EXPECT_EQ(Api().GetSupportedModalities(nullptr, 0), 7u);
}
