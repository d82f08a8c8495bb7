/*
 * Lays out a capture request as the flat byte blocks that the extension's exports take, then calls
 * the export the request names. RunCapture builds both blocks and passes pointers into them;
 * NewHostUid supplies identifiers for such requests.
 */
#include "host/HostCapture.h"

#include <atomic>
#include <cstring>

namespace host {
namespace {

// Each field starts where the one before ends: 4 + 32 = 36, then three of 128 bytes up to 420, two
// numbers of 4, and 428 + 1028 = 1456, which is kCaptureBlockSize. Moving one offset means moving
// all that follow.
constexpr size_t kModality = 4, kStudy = 36, kSeries = 164, kInstance = 292, kNextNumber = 420, kSeriesNumber = 424,
                 kProgressionFile = 428;
// Likewise 416 + 32 = 448 and 448 + 32 = 480, the size of the second block.
constexpr size_t kSpecies = 416, kBreed = 448;

void PutText(std::vector<uint8_t>& block, size_t offset, size_t field, const std::string& text) {
  if (offset + field > block.size()) return;
  // At most field - 1 bytes are copied, so a 32-byte field takes 31. The block starts out zeroed,
  // which leaves the terminator in place.
  const size_t n = std::min(text.size(), field - 1);
  std::memcpy(block.data() + offset, text.data(), n);
}

void PutU32(std::vector<uint8_t>& block, size_t offset, uint32_t value) {
  if (offset + 4 > block.size()) return;
  std::memcpy(block.data() + offset, &value, 4);
}

// Room for every known field even when the block claims less: the module
// must read only what the size says.
std::vector<uint8_t> Block(uint32_t claimed, uint32_t known) {
  // A claim of 100 still allocates 1456 bytes but stores 100 in the first four.
  std::vector<uint8_t> block(std::max(claimed, known), 0);
  PutU32(block, 0, claimed);
  return block;
}

}  // namespace

std::vector<uint8_t> BuildCaptureBlock(const CaptureRequest& r) {
  auto block = Block(r.blockSize, CaptureRequest::kCaptureBlockSize);
  PutText(block, kModality, 32, r.modality);
  PutText(block, kStudy, 128, r.studyUid);
  PutText(block, kSeries, 128, r.seriesUid);
  PutText(block, kInstance, 128, r.instanceUidOrRoot);
  PutU32(block, kNextNumber, r.nextInstanceNumber);
  PutU32(block, kSeriesNumber, r.seriesNumber);
  PutText(block, kProgressionFile, 1028, r.progressionFile);
  return block;
}

std::vector<uint8_t> BuildCaptureBlockEx(const CaptureRequest& r) {
  auto block = Block(r.blockExSize, CaptureRequest::kCaptureBlockExSize);
  PutText(block, kSpecies, 32, r.speciesCode);
  PutText(block, kBreed, 32, r.breedCode);
  return block;
}

// The blocks live only until this returns, so the pointers are valid just for the length of the
// call.
UINT RunCapture(const QvdllExports& api, const CaptureRequest& r) {
  const auto block = BuildCaptureBlock(r);
  const auto blockEx = BuildCaptureBlockEx(r);
  const void* ex = r.withBlockEx ? blockEx.data() : nullptr;
  switch (r.call) {
    case CaptureExport::Images:
      return api.CaptureImages(block.data());
    case CaptureExport::ImagesInto:
      return api.CaptureImagesInto(r.images ? r.images->Layout() : nullptr, r.seriesUid.c_str(), block.data(), ex);
    case CaptureExport::EndoSeriesFrom:
      return api.CaptureEndoSeriesFrom(r.base ? &r.base->handle : nullptr, block.data(), ex);
    case CaptureExport::ImagesEX:
    default:
      return api.CaptureImagesEX(block.data(), ex);
  }
}

std::string NewHostUid(const char* kind) {
  // The count separates UIDs made within the same clock tick, and being atomic it does so across
  // threads too.
  static std::atomic<uint32_t> counter{0};
  // The host's root, then the process, the time and a count.
  return std::string("1.2.826.0.1.3680043.10.1435.") + kind + "." + std::to_string(GetCurrentProcessId()) + "." +
         std::to_string(GetTickCount()) + "." + std::to_string(++counter);
}

}  // namespace host
