// Pixel data between the module's images and a dataset's image: rendering a
// frame into a CKIPImage, an image holder or a packed DIB; storing a bitmap,
// an image or a packed DIB as the pixel data under a transfer syntax, with
// the pixel-range attributes and optionally a full-range window; and the
// turns, flips and inversion of every frame. Failures leave their reason in
// the last-error text; nothing here shows a message.
#pragma once

#include <windows.h>

#include <cstdint>

#include "dicom/KxHandles.h"

class CKIPImage;
class CKIPImage16Bit;
class CKIPImageHolder;

namespace DicomTag {
constexpr uint32_t TransferSyntaxUid = 0x00020010;
constexpr uint32_t SmallestImagePixelValue = 0x00280106;
constexpr uint32_t LargestImagePixelValue = 0x00280107;
constexpr uint32_t BitsStored = 0x00280101;
constexpr uint32_t HighBit = 0x00280102;
constexpr uint32_t WindowCenter = 0x00281050;
constexpr uint32_t WindowWidth = 0x00281051;
constexpr uint32_t PresentationLutShape = 0x20500020;
}  // namespace DicomTag

// Transfer syntaxes.
const char* TransferSyntaxFromIndex(int index);
// One of the eight syntaxes the images are stored under, written canonically;
// any other text (the JPEG-LS syntaxes too) gives explicit VR little endian.
const char* CanonicalTransferSyntax(const char* uid);

// The value arithmetic of a grey image with the given bits stored (1 to 32).
uint64_t FullRangeWindowCenter(uint32_t bits);  // 2^bits / 2
uint64_t FullRangeWindowWidth(uint32_t bits);   // 2^bits
uint64_t LargestPixelValue(uint32_t bits);      // 2^bits - 1
// A window value above 2^bits; equal is still in range.
bool IsWindowValueOutOfRange(int64_t value, uint32_t bits);
// Rendering flags of a frame shown through its presentation state.
uint32_t PresentationRenderFlags(bool windowOutOfRange);
// Whole degrees toward zero; angles beyond the 32-bit range are clamped to it.
int32_t WholeDegrees(double degrees);

// Functions of a dataset; an empty dataset gives false, 0 or null.
uint32_t GetDicomFrameCount(const Kx::Dicom::Dataset& dataset);
bool IsGrayDicomImage(const Kx::Dicom::Dataset& dataset);
Kx::Dicom::PresentationState GetDicomPresentationState(const Kx::Dicom::Dataset& dataset);
bool IsWindowOutOfRange(const Kx::Dicom::Dataset& dataset);
bool ResetWindowToFullRange(const Kx::Dicom::Dataset& dataset);
bool SetPixelValueRange(const Kx::Dicom::Dataset& dataset);

// New objects owned by the caller, or null with the library's error text.
CKIPImage* GetDicomFrameImage(const Kx::Dicom::Dataset& dataset, uint32_t index, bool applyPresentation);
CKIPImageHolder* GetDicomFrameImageHolder(const Kx::Dicom::Dataset& dataset, uint32_t index,
                                          bool applyPresentation);
// A bottom-up packed DIB, or 0.
HGLOBAL GetDicomFrameAsPackedDIB(const Kx::Dicom::Dataset& dataset, uint32_t index, bool applyPresentation);

// Sets the syntax and creates the image; on failure the previous syntax is
// written back.
Kx::Dicom::Image CreateDatasetImage(const Kx::Dicom::Dataset& dataset, const Kx::String& syntax, uint32_t width,
                                    uint32_t height, uint32_t format, double xResolution, double yResolution);
bool SetDatasetPixels(const Kx::Dicom::Dataset& dataset, const Kx::Bitmap& bitmap, const char* syntax,
                      bool resetWindow);
// The image stays the caller's.
bool SetDatasetPixelsFromImage(const Kx::Dicom::Dataset& dataset, const CKIPImage* image, const char* syntax,
                               bool resetWindow);
// Keeps all 16 bits of each value; Bits Stored becomes the image's
// significant bits (or more, when the values need more).
bool SetDatasetPixelsFromImage16(const Kx::Dicom::Dataset& dataset, const CKIPImage16Bit* image,
                                 const char* syntax, bool resetWindow);
// The DIB stays the caller's. A 16-bit DIB becomes 8-bit pixel data through
// the display mapping of the import.
bool SetDatasetPixelsFromPackedDIB(const Kx::Dicom::Dataset& dataset, HGLOBAL dib, const char* syntax,
                                   bool resetWindow);
// A 16-bit grey DIB of this module kept as 16-bit pixel data with the given
// significant bits (a scanner image has 12); other DIBs as above.
bool SetDatasetPixelsFromPackedDIB16(const Kx::Dicom::Dataset& dataset, HGLOBAL dib, uint32_t significantBits,
                                     const char* syntax, bool resetWindow);
// A 16-bit grey packed DIB as a CKIPImage16Bit, buffer rows in stored order;
// null with "Invalid image parameter specified." for anything else.
CKIPImage16Bit* ImportPackedDIB16(HGLOBAL dib, uint32_t significantBits);

// The image operations of every frame. A grey "invert" only toggles the
// Presentation LUT Shape.
bool InvertDicomImages(const Kx::Dicom::Dataset& dataset);
bool RotateDicomImages(const Kx::Dicom::Dataset& dataset, double degrees);
bool RotateDicomImagesClockwise90(const Kx::Dicom::Dataset& dataset);
bool FlipDicomImagesVertically(const Kx::Dicom::Dataset& dataset);
bool FlipDicomImagesHorizontally(const Kx::Dicom::Dataset& dataset);
