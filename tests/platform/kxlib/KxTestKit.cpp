/*
 * Wraps the library's functions and interfaces so that tests can fill and read datasets with
 * ordinary strings. Writing goes through Add, which yields an element, and then through SetText or
 * the element's own setters. Reading folds failures into a fixed text or an empty result, so a
 * test can compare strings without checking a code first. NewIntraOralDataset chains these helpers
 * into a full set of image attributes.
 */
#include "KxTestKit.h"

#include <cstdio>

namespace kxtest {

KxText::KxText(const std::string& s) {
  Kx_CreateString(s.data(), static_cast<uint32_t>(s.size()), &s_);
}

Dataset NewDataset() {
  Dataset ds;
  Kx_CreateDicomDataset(ds.out());
  return ds;
}

// Drops the result code; callers tell a refused tag by the empty holder, as the dataset form of
// SetText does. A tag already present gives its existing element with its values.
Element Add(const Dataset& ds, uint32_t tag) {
  Element e;
  ds->AddElement(tag, 0, e.out());
  return e;
}

// Writes one value and leaves the others alone, which is how multi-valued elements are filled
// index by index.
HRESULT SetText(const Element& e, uint32_t index, const std::string& text) {
  KxText s(text);
  return e->SetString(index, s.get());
}

HRESULT SetText(const Dataset& ds, uint32_t tag, const std::string& text) {
  Element e = Add(ds, tag);
  if (!e) return E_FAIL;
  // Without this, setting a single text on an element that had two values would leave the second
  // behind.
  e->Clear();
  return SetText(e, 0, text);
}

std::string Text(const Element& e, uint32_t index) {
  KxText s;
  // The holder is tested first, so an absent element never gets dereferenced.
  if (!e || FAILED(e->GetString(index, s.out()))) return "<error>";
  return s.str();
}

std::string Text(const Dataset& ds, uint32_t tag, uint32_t index) {
  Element e;
  // The result needs no check: an absent tag leaves the holder empty, and the element form turns
  // that into "<error>".
  ds->GetElement(tag, e.out());
  return Text(e, index);
}

std::string ErrorText() {
  Ref<Kx::IError> error;
  // Compared with S_OK because a thread without an error gets S_FALSE, which FAILED would let
  // through.
  if (Kx_GetError(error.out()) != S_OK) return "";
  KxText message;
  error->GetMessage(message.out());
  return message.str();
}

std::string SamplePath(const std::string& name) {
  // The result is ignored since the call fails when the directory already exists. The path is
  // relative, so it depends on the working directory.
  CreateDirectoryA("..\\samples", nullptr);
  return "..\\samples\\" + name;
}

// A file that cannot be opened gives the same empty vector as an empty file.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

Dataset NewIntraOralDataset(const std::string& instanceUid) {
  Dataset ds = NewDataset();
  Ref<Kx::Dicom::IClass> dicomClass;
  KxText uid("1.2.840.10008.5.1.4.1.1.1.3");
  Kx_LookupDicomClass(uid.get(), dicomClass.out());
  // Level 2 also adds the class's type 2 attributes without values. Those not set below, such as
  // 0x00100010, stay present and empty.
  if (dicomClass) dicomClass->InitializeDataset(ds.get(), 2);
  SetText(ds, 0x00020016, "KELNORA-2");
  SetText(ds, 0x00020012, "1.2.826.0.1.3680043.10.1435");
  SetText(ds, 0x00020013, "KELNORA-2");
  SetText(ds, 0x00020010, "1.2.840.10008.1.2.1");
  SetText(ds, 0x0020000D, "1.2.826.0.1.3680043.10.1435.2.1");
  SetText(ds, 0x0020000E, "1.2.826.0.1.3680043.10.1435.3.1");
  SetText(ds, 0x00080018, instanceUid);
  // The file meta group repeats the instance UID of the dataset, and DICOM requires the two to
  // agree.
  SetText(ds, 0x00020003, instanceUid);
  SetText(ds, 0x00081010, "STATION1");
  SetText(ds, 0x00081070, "Operator^Anna");
  SetText(ds, 0x00080060, "IO");
  SetText(ds, 0x00080070, "Dorarer");
  SetText(ds, 0x00200062, "L");
  Element orientation = Add(ds, 0x00200020);
  orientation->Clear();
  SetText(orientation, 0, "A");
  SetText(orientation, 1, "H");
  Element imageType = Add(ds, 0x00080008);
  imageType->Clear();
  SetText(imageType, 0, "ORIGINAL");
  SetText(imageType, 1, "PRIMARY");
  SetText(ds, 0x00080068, "FOR PRESENTATION");
  SetText(ds, 0x00280301, "NO");
  SetText(ds, 0x00281040, "LIN");
  SetText(ds, 0x00281041, "-1");
  SetText(ds, 0x00281052, "0");
  SetText(ds, 0x00281053, "1.0");
  SetText(ds, 0x00281054, "US");
  SetText(ds, 0x20500020, "IDENTITY");
  SetText(ds, 0x00282110, "00");
  SetText(ds, 0x00181508, "NONE");
  SetText(ds, 0x00080090, "NONE");
  SetText(ds, 0x00187004, "DIRECT");
  SetText(ds, 0x00080012, "20261226");
  SetText(ds, 0x00080013, "074501.250000");
  SetText(ds, 0x00080022, "20261226");
  SetText(ds, 0x00080032, "074501");
  SetText(ds, 0x00081030, "Dental Exam");
  SetText(ds, 0x00324000, "Dental Exam");
  SetText(ds, 0x0008103E, "Dental Exam");
  SetText(ds, 0x00204000, "PA 8,9");
  Element series = Add(ds, 0x00200011);
  series->Clear();
  series->SetInt64(0, 1);
  Element instance = Add(ds, 0x00200013);
  instance->Clear();
  instance->SetInt64(0, 1);
  // Anatomic region: one code item.
  Element region = Add(ds, 0x00082218);
  Dataset item = NewDataset();
  SetText(item, 0x00080100, "T-D1217");
  SetText(item, 0x00080102, "SRT");
  SetText(item, 0x00080104, "Maxilla and mandible");
  region->Clear();
  // The sequence takes its own reference, so the item outlives the local holder.
  region->SetDataset(0, item.get());
  Element teeth = Add(ds, 0x00082228);
  teeth->Clear();
  const char* codes[] = {"T-54280", "T-54290"};
  const char* meanings[] = {"Maxillary right central incisor tooth", "Maxillary left central incisor tooth"};
  // An item index may at most equal the current count, so items have to be stored in rising order
  // from zero.
  for (uint32_t i = 0; i < 2; ++i) {
    Dataset tooth = NewDataset();
    SetText(tooth, 0x00080100, codes[i]);
    SetText(tooth, 0x00080102, "SNM3");
    SetText(tooth, 0x00080104, meanings[i]);
    teeth->SetDataset(i, tooth.get());
  }
  return ds;
}

}  // namespace kxtest
