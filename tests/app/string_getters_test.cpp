// Every string getter copies with truncation into the host's buffer and
// always answers the full length plus one.
#include "ModuleFixture.h"

#include <cstring>
#include <vector>

namespace {

// The getter is a pointer to a member of the export table, not a function yet. It is bound to the
// loaded module's table with Api().*g.getter, so the list below can be built before there is a
// module.
struct Getter {
  const char* name;
  host::StringGetter host::QvdllExports::*getter;
};

const Getter kGetters[] = {
    {"QVDLLGetDescriptiveName", &host::QvdllExports::GetDescriptiveName},
    {"QVDLLGetTypeDescription", &host::QvdllExports::GetTypeDescription},
    {"QVDLLGetDescription", &host::QvdllExports::GetDescription},
    {"QVDLLGetErrorMessage", &host::QvdllExports::GetErrorMessage},
    {"QVDLLGetExendedVersionInformation", &host::QvdllExports::GetExendedVersionInformation},
};

class StringGetters : public ModuleTest {};

// The size given, then guard bytes that must stay as they are.
std::vector<char> Call(host::StringGetter getter, UINT size, UINT* result) {
  // Eight bytes more than the getter is told about. Filled with '#', they show both a write past
  // the size and a byte left untouched.
  std::vector<char> buffer(size + 8, '#');
  *result = getter(buffer.data(), size);
  return buffer;
}

}  // namespace

// Takes each getter through a null buffer and sizes 0, 1, exact and one short. The answer must be
// the same each time, so a host can ask for the length first and allocate after.
TEST_F(StringGetters, TruncateToTheBufferAndAlwaysAnswerTheFullLength) {
  // A failing query leaves a known error text for QVDLLGetErrorMessage.
  Api().CaptureImages(nullptr);
  for (const Getter& g : kGetters) {
    SCOPED_TRACE(g.name);
    host::StringGetter getter = Api().*g.getter;
    const std::string full = Text(getter);
    const UINT answer = static_cast<UINT>(full.size() + 1);

    EXPECT_EQ(getter(nullptr, 0), answer);
    // A null buffer is only a question for the length, even when the size claims room.
    EXPECT_EQ(getter(nullptr, 64), answer);
    UINT result = 0;
    std::vector<char> untouched = Call(getter, 0, &result);
    EXPECT_EQ(result, answer);
    EXPECT_EQ(std::string(untouched.data(), 8), std::string(8, '#'));

    std::vector<char> one = Call(getter, 1, &result);
    EXPECT_EQ(result, answer);
    // A size of 1 has room for the terminator alone.
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(one[1], '#');

    std::vector<char> exact = Call(getter, answer, &result);
    EXPECT_EQ(result, answer);
    EXPECT_EQ(std::string(exact.data()), full);
    EXPECT_EQ(exact[answer], '#');

    // For a text "abcd" the answer is 5 and the size 4, giving "abc" and its terminator, with byte
    // 4 still '#'. Shorter texts are left out: an empty one would make the size 0, where no
    // terminator is written and the buffer could not be read as a string.
    if (full.size() >= 2) {
      const UINT size = answer - 1;
      std::vector<char> shortBuffer = Call(getter, size, &result);
      EXPECT_EQ(result, answer);
      EXPECT_EQ(std::string(shortBuffer.data()), full.substr(0, size - 1));
      EXPECT_EQ(shortBuffer[size], '#');
    }
  }
}

TEST_F(StringGetters, DescriptionsAsTheModuleGivesThem) {
  EXPECT_EQ(Api().GetType(), 2u);
  EXPECT_EQ(Text(Api().GetDescriptiveName), "Sevrin Digital X-ray");
  EXPECT_EQ(Text(Api().GetTypeDescription), "Digital X-ray Image Capture");
  EXPECT_EQ(Text(Api().GetDescription), "Captures digital x-ray images from Sevrin digital x-ray scanner.");
  char version[4] = {'#', '#', '#', '#'};
  // The version text is empty, so the answer is 1; the '#' filling shows that the terminator is
  // really written.
  EXPECT_EQ(Api().GetExendedVersionInformation(version, sizeof version), 1u);
  EXPECT_EQ(version[0], 0);
}
