// The library's entry points.
#include "kxlib/KxLib.h"

#include "Bitmap.h"
#include "Dataset.h"
#include "DateTime.h"
#include "DicomClass.h"
#include "DicomFile.h"
#include "Effects.h"
#include "FileBytes.h"
#include "Error.h"
#include "StringRecords.h"

#include <cstring>
#include <new>

using namespace Kx;

namespace {

// Held by the application from start-up to unload.
class InitToken final : public RefCounted<IUnknown> {};

template <class T>
HRESULT Hand(const ComPtr<T>& object, void* out) {
  object.CopyTo(static_cast<IUnknown**>(out));
  return S_OK;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  switch (reason) {
    // A failed slot allocation returns FALSE, which makes loading the DLL fail.
    case DLL_PROCESS_ATTACH: return AttachErrorSlot();
    // A thread's slot is reachable just from that thread, so its error object is released as it
    // exits. Thread start needs no case, because Windows sets new slots to null.
    case DLL_THREAD_DETACH: ReleaseThreadError(); break;
    case DLL_PROCESS_DETACH: DetachErrorSlot(); break;
    default: break;
  }
  return TRUE;
}

// The version-like first argument is ignored, and repeated calls make separate tokens.
KXAPI Kx_Initialize(uint32_t, IUnknown** token) {
  if (!token) return Fail(E_POINTER);
  *token = nullptr;
  try {
    MakeObject<InitToken>().CopyTo(token);
  } catch (const std::bad_alloc&) {
    // The exception is turned into a code here so that it does not leave the exported function.
    return Fail(E_OUTOFMEMORY);
  }
  return S_OK;
}

KXAPI Kx_CreateString(const char* text, uint32_t length, StringRecord** string) {
  if (!string) return Fail(E_POINTER);
  *string = nullptr;
  // Null text is accepted with length 0 and gives an empty string. Otherwise length alone sets the
  // extent, so text needs no terminating null.
  if (!text && length) return Fail(E_POINTER);
  return OutString(std::string_view(text ? text : "", length), string);
}

KXAPI Kx_AllocString(uint32_t length, StringRecord** string) {
  if (!string) return Fail(E_POINTER);
  *string = NewStringOfLength(length);
  // Null from NewStringOfLength is its sign of failure.
  return *string ? S_OK : Fail(E_OUTOFMEMORY);
}

KXAPI Kx_FreeString(StringRecord* string) {
  FreeString(string);
  return S_OK;
}

// A null message selects the standard text of the code. The result is S_OK, not the code passed
// in.
KXAPI Kx_SetError(HRESULT code, const char* message) {
  SetCurrentError(code, message);
  return S_OK;
}

KXAPI Kx_GetError(IError** error) {
  // Returns the code without Fail, which would replace the very error being asked for.
  if (!error) return E_POINTER;
  *error = nullptr;
  ComPtr<ErrorObject> current = CurrentError();
  // No recorded error gives S_FALSE and a null pointer. Reading an error does not clear it.
  if (!current) return S_FALSE;
  current.CopyTo(error);
  return S_OK;
}

KXAPI Kx_CreateDicomDataset(Dicom::IDataset** dataset) {
  if (!dataset) return Fail(E_POINTER);
  *dataset = nullptr;
  try {
    MakeObject<Dicom::Dataset>().CopyTo(dataset);
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
  return S_OK;
}

KXAPI Kx_LookupDicomClass(const StringRecord* sopClassUid, Dicom::IClass** dicomClass) {
  if (!dicomClass) return Fail(E_POINTER);
  *dicomClass = nullptr;
  const Dicom::ClassDefinition* definition = Dicom::FindClass(ViewOf(sopClassUid));
  // An unknown class is an answer, not an error. S_FALSE passes SUCCEEDED, so callers must test
  // the code or the pointer before using the class.
  if (!definition) return S_FALSE;
  MakeObject<Dicom::DicomClass>(*definition).CopyTo(dicomClass);
  return S_OK;
}

KXAPI Kx_CreateBitmapFromMemory(uint32_t width, uint32_t height, uint32_t format,
                                double resolutionX, double resolutionY, const void* source,
                                uint32_t sourceStride, IBitmap** bitmap) {
  if (!bitmap) return Fail(E_POINTER);
  *bitmap = nullptr;
  ComPtr<Bitmap> created;
  if (HRESULT hr = CreateBitmap(width, height, format, resolutionX, resolutionY, &created); FAILED(hr))
    return hr;
  // With a null source the bitmap is returned as CreateBitmap made it.
  if (source) {
    size_t row = created->Pixels().size() / height;
    // A stride of 0 means packed rows. With 9-byte rows and a stride of 12, rows are read from
    // bytes 0, 12, 24 and so on, and the last one needs just its 9 bytes: two rows take 21.
    size_t stride = sourceStride ? sourceStride : row;
    if (stride < row) return Fail(E_INVALIDARG, "The source rows are shorter than the bitmap's.");
    for (uint32_t y = 0; y < height; ++y)
      std::memcpy(created->Pixels().data() + y * row, static_cast<const uint8_t*>(source) + y * stride, row);
  }
  return Hand(created, bitmap);
}

KXAPI Kx_ConvertBitmap(IBitmap* bitmap, uint32_t format, IBitmap** converted) {
  if (!converted) return Fail(E_POINTER);
  *converted = nullptr;
  ComPtr<Bitmap> result;
  if (HRESULT hr = ConvertBitmap(bitmap, format, &result); FAILED(hr)) return hr;
  return Hand(result, converted);
}

// Makes a new factory, with its own effect object, on each call.
KXAPI Kx_GetEffectFactory(IEffectFactory** factory) {
  if (!factory) return Fail(E_POINTER);
  *factory = nullptr;
  try {
    MakeObject<EffectFactory>().CopyTo(factory);
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
  return S_OK;
}

KXAPI Kx_ParseDateTime(const StringRecord* text, uint32_t kind, DateTimeValue* value) {
  if (!value) return Fail(E_POINTER);
  return ParseDateTime(ViewOf(text), kind, value);
}

KXAPI Kx_FormatDateTime(DateTimeValue value, uint32_t kind, StringRecord** text) {
  if (!text) return Fail(E_POINTER);
  *text = nullptr;
  // Formatting goes to a local string first, so text stays null if it fails.
  std::string formatted;
  if (HRESULT hr = FormatDateTime(value, kind, &formatted); FAILED(hr)) return hr;
  return OutString(formatted, text);
}

KXAPI Kx_MakeDateTime(const DateTimeParts* parts, DateTimeValue* value) {
  // parts is dereferenced in the call below, so it is tested here together with value.
  if (!parts || !value) return Fail(E_POINTER);
  return MakeDateTime(*parts, value);
}

KXAPI Kx_GetDateTimeInfo(DateTimeValue value, DateTimeParts* parts) {
  if (!parts) return Fail(E_POINTER);
  return DateTimeInfo(value, parts);
}

KXAPI Kx_WriteDicomFile(Dicom::IDataset* dataset, const char* path) {
  // The encoder needs the library's own Dataset, so null and other implementations of the
  // interface are both refused.
  auto* ours = dynamic_cast<Dicom::Dataset*>(dataset);
  if (!ours) return Fail(E_POINTER);
  std::vector<uint8_t> bytes;
  // The whole file is encoded in memory before the path is touched, so a dataset that cannot be
  // encoded leaves an existing file as it was.
  if (HRESULT hr = Dicom::EncodePart10(*ours, &bytes); FAILED(hr)) return hr;
  return Dicom::WriteFileBytes(path, bytes);
}

KXAPI Kx_ReadDicomMemory(const void* data, uint32_t size, Dicom::IDataset** dataset) {
  if (!dataset) return Fail(E_POINTER);
  *dataset = nullptr;
  // Decoding fills a local pointer, and the caller's stays null unless it succeeds.
  ComPtr<Dicom::Dataset> result;
  if (HRESULT hr = Dicom::DecodePart10(static_cast<const uint8_t*>(data), size, &result); FAILED(hr))
    return hr;
  return Hand(result, dataset);
}

KXAPI Kx_ReadDicomFile(const char* path, Dicom::IDataset** dataset) {
  if (!dataset) return Fail(E_POINTER);
  *dataset = nullptr;
  std::vector<uint8_t> bytes;
  if (HRESULT hr = Dicom::ReadFileBytes(path, &bytes); FAILED(hr)) return hr;
  // The file buffer is freed on return, so the decoded dataset must not point into it; elements
  // keep their values in vectors of their own.
  return Kx_ReadDicomMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), dataset);
}
