// The BMP reader (from a file) and the packed-DIB import (from a guarded
// block and from a global memory handle).
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "ImageChecks.h"
#include "Seeds.h"
#include "imaging/KIPBmpImageRead.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/PackedDIB.h"
#include "support/MessageBoxes.h"

namespace fuzz {

namespace {

// Progress must stay within 0 to 1 and never run backwards.
double g_lastProgress = 0;
// Latches once a bad value is seen; Run clears it together with g_lastProgress before each read,
// or the last fraction of one read would make the next seem to run backwards.
bool g_badProgress = false;
void RecordProgress(double fraction) {
  // Written as a negated range so that NaN, which fails every comparison, also counts as bad.
  if (!(fraction >= 0 && fraction <= 1) || fraction < g_lastProgress) g_badProgress = true;
  g_lastProgress = fraction;
}

// Above this, a second copy of a read image may not fit beside the first.
constexpr UINT kRoundTripBytes = 64 << 20;

// A DIB written by the module must come back through its own import.
void ExpectRoundTrip(const CKIPImage& image, Findings* findings) {
  // Larger images skip the check without a finding.
  if (image.GetImageSize() > kRoundTripBytes) return;
  HGLOBAL dib = image.CreatePackedDIB(nullptr, 0);
  if (!dib) {
    findings->Add("a read image cannot be exported as a packed DIB");
    return;
  }
  // The import gets the block while it is still allocated; the handle made by the export belongs
  // to this function and is freed whatever the import returned.
  std::unique_ptr<CKIPImage> back(ImportPackedDIB(dib));
  GlobalFree(dib);
  if (!back || back->GetWidth() != image.GetWidth() || back->GetHeight() != image.GetHeight())
    findings->Add("the packed DIB of a read image does not import again");
}

// Drives the BMP reader through a real file. Prepare fixes one path in the scratch folder and each
// Run overwrites that file, so Prepare has to come first and two runs cannot share a folder at the
// same time.
class BmpFileTarget : public FuzzTarget {
public:
  const char* Name() const override { return "bmp_file"; }
  bool Prepare(const std::string& scratch) override {
    m_path = scratch + "\\input.bmp";
    return true;
  }
  std::vector<Bytes> Seeds() override { return BmpSeeds(); }

  void Run(const Bytes& input, Findings* findings) override {
    // An input that cannot be written says nothing about the reader, so the run ends without a
    // finding.
    if (!WriteFileBytes(m_path, input)) return;
    ClearLastError();
    // The odd-sized header question is answered both ways, by the input.
    const int answer = HashBytes(input) & 1 ? IDYES : IDNO;
    // The previous handler is put back right after the read, before any check, so the canned
    // answer covers the reader's own questions alone.
    ModalPromptHandler previous = SetModalPromptHandler([answer](const PromptRecord&) { return answer; });
    g_lastProgress = 0;
    g_badProgress = false;
    CKIPImage image;
    CKIPBmpImageRead reader;
    const bool read = reader.Read(m_path.c_str(), &image, RecordProgress);
    SetModalPromptHandler(previous);
    if (!read) {
      ExpectLastErrorText("the BMP reader", findings);
    } else {
      findings->Accepted();
      // The text decides more than the finding: the round trip below reads the image's buffer
      // again and is tried only when the image proved sound.
      const std::string problem = CheckImage(image);
      if (!problem.empty()) findings->Add(problem);
      if (!reader.IsReadComplete()) findings->Add("a read that succeeded is not marked complete");
      if (problem.empty()) ExpectRoundTrip(image, findings);
    }
    if (g_badProgress) findings->Add("progress ran outside 0 to 1 or backwards");
    // Checked after a refusal as well as after a successful read, since neither may alter the
    // file.
    ExpectFileUnchanged(m_path, input, findings);
  }

private:
  std::string m_path;
};

// Takes over the handle: the bytes are copied out and the block is freed, so callers must not use
// it again. A null handle gives empty bytes. GlobalSize may round up, so a few bytes past the DIB
// can be included.
Bytes DibBytes(HGLOBAL dib) {
  Bytes bytes;
  if (!dib) return bytes;
  const auto* data = static_cast<const uint8_t*>(GlobalLock(dib));
  if (data) bytes.assign(data, data + GlobalSize(dib));
  GlobalUnlock(dib);
  GlobalFree(dib);
  return bytes;
}

// A seed exported by the imaging code itself; empty if the image cannot be created. Multiplying by
// the odd 37 makes the low byte pass through all 256 values before it repeats: 0, 37, 74 and so
// on, with index 7 giving 259, stored as 3.
Bytes ModuleDib(UINT width, UINT height, UINT bits) {
  CKIPImage image;
  if (!image.Create("seed", width, height, 96, 96, bits)) return {};
  for (UINT i = 0; i < image.GetImageSize(); ++i) image.GetBits()[i] = static_cast<BYTE>(i * 37);
  return DibBytes(image.CreatePackedDIB(nullptr, 0));
}

// The mask keeps samples within 0 to 4095: x = 63, y = 1 gives 6112, stored as 2016. Rows are
// stepped by the stride, which may be larger than the width.
Bytes SixteenBitDib(UINT width, UINT height) {
  CKIPImage16Bit image;
  if (!image.CreateSized(width, height, 12)) return {};
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x) image.GetBuffer()[y * image.GetStride() + x] = static_cast<uint16_t>((x * 97 + y) & 0xFFF);
  return DibBytes(image.CreatePackedDIB(false));
}

// 32 bits, with or without masks, after a header of the given size.
Bytes ThirtyTwoBitDib(uint32_t headerSize, bool masks) {
  // Laid out by hand: 3 pixels wide and 2 high, top-down because the height is negative, with 3 *
  // 2 * 4 = 24 bytes of pixels.
  ByteWriter w;
  w.U32(headerSize).U32(3).U32(static_cast<uint32_t>(-2)).U16(1).U16(32).U32(masks ? BI_BITFIELDS : BI_RGB);
  w.U32(24).U32(3780).U32(3780).U32(0).U32(0);
  // After a 40-byte header the masks are a separate block; in a longer header the same offset lies
  // inside it. So the padding shrinks by their 12 bytes: 108 - 40 - 12 = 56 zeros with masks, 124
  // - 40 = 84 without.
  if (masks) w.U32(0x000000FF).U32(0x0000FF00).U32(0x00FF0000);
  if (headerSize > 40) w.Zeros(headerSize - 40 - (masks ? 12 : 0));
  for (uint32_t i = 0; i < 6; ++i) w.U32(0x00102030u * (i + 1));
  return w.Get();
}

// Gives every input to the import twice, first as a plain pointer and size in a guarded block,
// then as a movable global handle. It keeps no state between runs, so Prepare has nothing to do.
class PackedDibTarget : public FuzzTarget {
public:
  const char* Name() const override { return "packed_dib"; }
  bool Prepare(const std::string&) override { return true; }
  std::vector<Bytes> Seeds() override {
    std::vector<Bytes> seeds = {ModuleDib(13, 5, 1),  ModuleDib(7, 3, 8),   ModuleDib(3, 2, 24),
                                ModuleDib(1, 1, 8),   SixteenBitDib(5, 3),  SixteenBitDib(64, 2),
                                ThirtyTwoBitDib(40, false), ThirtyTwoBitDib(40, true), ThirtyTwoBitDib(108, true),
                                ThirtyTwoBitDib(124, false)};
    // An 8-bit DIB with a 16-entry table.
    Bytes small = ModuleDib(4, 2, 8);
    // The size is that of a 40-byte header, 256 table entries of 4 bytes and two 4-byte rows. The
    // erase keeps the first 16 entries, 64 bytes, and pulls the rows up behind them. A failed
    // ModuleDib is empty and adds no seed.
    if (small.size() >= 40 + 1024 + 8) {
      small[32] = 16;
      small.erase(small.begin() + 40 + 64, small.begin() + 40 + 1024);
      seeds.push_back(small);
    }
    return seeds;
  }

  void Run(const Bytes& input, Findings* findings) override {
    {
      // The braces end this pass before the next: the image goes first, then the guarded block it
      // was read from.
      GuardedBytes guarded(input);
      ClearLastError();
      std::unique_ptr<CKIPImage> image(
          ImportPackedDIBData(reinterpret_cast<const BITMAPINFOHEADER*>(guarded.Data()), guarded.Size()));
      if (image) findings->Accepted();
      if (!image) ExpectLastErrorText("the packed-DIB import", findings);
      else if (std::string problem = CheckImage(*image); !problem.empty()) findings->Add(problem);
    }
    // Through a handle the caller keeps: the block must come back as it went in.
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, input.empty() ? 1 : input.size());
    // An empty input still asks for 1 byte, because a movable allocation of 0 bytes yields a
    // discarded block that cannot be locked. Running out of memory here is no finding.
    if (!handle) return;
    if (void* data = GlobalLock(handle)) {
      if (!input.empty()) std::memcpy(data, input.data(), input.size());
      GlobalUnlock(handle);
    }
    ClearLastError();
    std::unique_ptr<CKIPImage> image(ImportPackedDIB(handle));
    if (!image) ExpectLastErrorText("the packed-DIB import of a handle", findings);
    else if (std::string problem = CheckImage(*image); !problem.empty()) findings->Add(problem);
    // A failed lock means the handle no longer names a usable block. Only the input's length is
    // compared, since the block may have been rounded up and an empty input has nothing to
    // compare.
    const auto* data = static_cast<const uint8_t*>(GlobalLock(handle));
    if (!data || (!input.empty() && std::memcmp(data, input.data(), input.size()) != 0))
      findings->Add("the import changed or lost the caller's block");
    if (data) GlobalUnlock(handle);
    GlobalFree(handle);
  }
};

}  // namespace

void AddImageTargets(std::vector<std::unique_ptr<FuzzTarget>>* targets) {
  targets->push_back(std::make_unique<BmpFileTarget>());
  targets->push_back(std::make_unique<PackedDibTarget>());
}

}  // namespace fuzz
