// The buffered file on the shapes the module's files have: many 4-byte
// fields, and one large block (a 12-bit scanner frame). Each figure stands
// next to one plain CRT transfer of the same bytes in the same run:
// "<name> <median ms> <plain ms>".
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "support/KSPBufferedFile.h"

namespace {

using bench::NowMs;

// 1,048,576 fields of 4 bytes are 4,194,304 bytes.
constexpr int kFields = 1 << 20;              // 4 MB of u32 values
constexpr int kBlockBytes = 3000 * 2000 * 2;  // one 16-bit frame
constexpr int kRuns = 9;

// Calls run ten times: once untimed, then kRuns times, and returns the fifth smallest of the nine
// times. Whatever run does is counted, including opening and closing the file.
double Median(const std::function<void()>& run) {
  run();  // warm-up: the file is in the cache for every timed run
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    double start = NowMs();
    run();
    times.push_back(NowMs() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Truncating on open makes each run write the file from empty. Binary mode keeps the CRT from
// expanding 0x0A bytes, so the file size equals bytes.size().
void PlainWrite(const std::string& path, const std::vector<unsigned char>& bytes) {
  int fd = _sopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, kShareDenyNone, _S_IREAD | _S_IWRITE);
  _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
  _close(fd);
}

// Reads as many bytes as the vector already holds, so the caller has to size it first.
void PlainRead(const std::string& path, std::vector<unsigned char>& bytes) {
  int fd = _sopen(path.c_str(), _O_RDONLY | _O_BINARY, kShareDenyNone);
  _read(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
  _close(fd);
}

void Report(const char* name, double buffered, double plain) { std::printf("%s %.2f %.2f\n", name, buffered, plain); }

}  // namespace

int main() {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  // GetTempPathA ends its result with a backslash, so the name is appended directly. All
  // measurements share this one file, which makes their order matter.
  std::string path = std::string(folder) + "sevrin_buffered_file_bench.dat";
  std::vector<unsigned char> bytes(kBlockBytes, 0x5A);

  double writeFields = Median([&] {
    CKSPBufferedFile file;
    file.OpenWrite(path.c_str());
    for (int i = 0; i < kFields; ++i) file.WriteDWord(static_cast<uint32_t>(i));
    // Close belongs to the timed work, just as the plain side times its _close.
    file.Close();
  });
  // Source of the plain write, then destination of the plain read, at exactly the size of the
  // field file.
  std::vector<unsigned char> fieldBytes(kFields * 4);
  double plainFieldWrite = Median([&] { PlainWrite(path, fieldBytes); });
  // Untimed: leaves kFields * 4 bytes in the file, so the field reads and the plain read below
  // cover the same amount.
  PlainWrite(path, std::vector<unsigned char>(kFields * 4, 1));
  double readFields = Median([&] {
    CKSPBufferedFile file;
    file.OpenRead(path.c_str());
    uint32_t v = 0;
    for (int i = 0; i < kFields; ++i) file.ReadDWord(&v);
  });
  double plainFieldRead = Median([&] { PlainRead(path, fieldBytes); });
  Report("write_u32_fields_4MB", writeFields, plainFieldWrite);
  Report("read_u32_fields_4MB", readFields, plainFieldRead);

  double writeBlock = Median([&] {
    CKSPBufferedFile file;
    file.OpenWrite(path.c_str());
    file.WriteBytes(bytes.data(), kBlockBytes);
    file.Close();
  });
  // Its last run leaves the full 12,000,000-byte block in the file, which the three block reads
  // below depend on. Moving them above the block writes would leave them with the 4 MB field file.
  double plainBlockWrite = Median([&] { PlainWrite(path, bytes); });
  // Allocated once and shared by all three readers, so no allocation of the destination is timed.
  std::vector<unsigned char> back(kBlockBytes);
  double readBlock = Median([&] {
    CKSPBufferedFile file;
    file.OpenRead(path.c_str());
    file.ReadBytes(back.data(), kBlockBytes);
  });
  // Same block through ReadDirect instead of ReadBytes. Both are reported against the one plain
  // read that follows.
  double readDirect = Median([&] {
    CKSPBufferedFile file;
    file.OpenRead(path.c_str());
    file.ReadDirect(back.data(), kBlockBytes);
  });
  double plainBlockRead = Median([&] { PlainRead(path, back); });
  Report("write_block_12MB", writeBlock, plainBlockWrite);
  Report("read_block_12MB", readBlock, plainBlockRead);
  Report("read_direct_12MB", readDirect, plainBlockRead);
  DeleteFileA(path.c_str());
  return 0;
}
