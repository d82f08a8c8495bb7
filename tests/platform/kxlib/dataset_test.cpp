/*
 * Checks how the library keeps datasets, elements and sequence items, and who holds references to
 * them. Further tests cover the DICOM class that prepares a dataset, the current error of a
 * thread, the string functions and the initialization token. Most tests build a small dataset with
 * the kit's helpers, change it through the interfaces and read it back. An absent entry is
 * reported as S_FALSE with an empty holder, while misuse gives a negative result, so the two are
 * checked differently.
 */
#include "KxTestKit.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kxtest;

namespace {

// Release returns the count that remains, so the pair reads it and leaves it unchanged. The caller
// must hold a reference, or the object could be gone already.
ULONG RefCount(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

TEST(Dataset, ElementsAreKeptInTagOrderAndFoundByTag) {
  Dataset ds = NewDataset();
  // Added out of order on purpose, so the order found below is the dataset's own.
  for (uint32_t tag : {0x00200013u, 0x00080060u, 0x00100010u}) ASSERT_TRUE(Add(ds, tag));
  ASSERT_EQ(ds->GetCount(), 3u);
  uint32_t expected[] = {0x00080060, 0x00100010, 0x00200013};
  for (uint32_t i = 0; i < 3; ++i) {
    Element e;
    ASSERT_EQ(ds->GetAt(i, e.out()), S_OK);
    EXPECT_EQ(e->GetTag(), expected[i]);
  }
  Element missing;
  EXPECT_EQ(ds->GetElement(0x00080070, missing.out()), S_FALSE);
  EXPECT_FALSE(missing);
  Element beyond;
  // Failing HRESULTs are negative, so this accepts whichever error code the library picks. Index 3
  // is the first one past the end.
  EXPECT_LT(ds->GetAt(3, beyond.out()), 0);
}

TEST(Dataset, AddElementGivesThePresentElement) {
  Dataset ds = NewDataset();
  Element first = Add(ds, 0x00080060);
  ASSERT_EQ(SetText(first, 0, "IO"), S_OK);
  Element again = Add(ds, 0x00080060);
  // The same object comes back, so its value survives and the count stays at one.
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(Text(again), "IO");
  EXPECT_EQ(ds->GetCount(), 1u);
}

TEST(Dataset, ElementsTakeTheirVrFromTheDictionary) {
  Dataset ds = NewDataset();
  // The expected VR and value kind for a range of tags. IS and SS share a kind while US has
  // another. In the odd group 0009, element 0010 reserves a private block and is LO, whereas 1001
  // lies inside such a block and has no dictionary entry.
  struct { uint32_t tag; const char* vr; uint32_t kind; } cases[] = {
      {0x00080060, "CS", 1}, {0x00200013, "IS", 2}, {0x00280010, "US", 3},
      {0x00281041, "SS", 2}, {0x00281050, "DS", 4}, {0x00082218, "SQ", 5},
      {0x00020001, "OB", 6}, {0x00100010, "PN", 1}, {0x00091001, "UN", 6},
      {0x00090010, "LO", 1},  // private creator
  };
  for (auto& c : cases) {
    Element e = Add(ds, c.tag);
    ASSERT_TRUE(e);
    uint16_t vr = e->GetVR();
    // The VR holds its first letter in the low byte: "CS" is 0x5343.
    EXPECT_EQ(std::string({char(vr & 0xFF), char(vr >> 8)}), c.vr) << std::hex << c.tag;
    EXPECT_EQ(e->GetValueKind(), c.kind) << std::hex << c.tag;
  }
  Element item;
  // This tag marks a sequence item in the encoding and is not an attribute, so no element can be
  // made of it.
  EXPECT_LT(ds->AddElement(0xFFFEE000, 0, item.out()), 0);
}

TEST(Dataset, RemovePutResetAndClone) {
  Dataset ds = NewDataset();
  SetText(ds, 0x00080060, "IO");
  Element removed;
  EXPECT_EQ(ds->RemoveElement(0x00080060, removed.out()), S_OK);
  EXPECT_EQ(Text(removed), "IO");
  EXPECT_EQ(ds->GetCount(), 0u);
  Element none;
  EXPECT_EQ(ds->RemoveElement(0x00080060, none.out()), S_FALSE);
  EXPECT_FALSE(none);

  SetText(ds, 0x00080060, "CR");
  Element copy;
  ASSERT_EQ(removed->Clone(copy.out()), S_OK);
  // Replaces the "CR" element under the same tag: the text becomes "IO" and the count stays at
  // one. The removed element still had its value to clone, although its dataset had let go of it.
  ASSERT_EQ(ds->PutElement(copy.get()), S_OK);
  EXPECT_EQ(Text(ds, 0x00080060), "IO");
  EXPECT_EQ(ds->GetCount(), 1u);
  ds->Reset();
  EXPECT_EQ(ds->GetCount(), 0u);
}

TEST(Dataset, CloneCopiesSequenceItemsDeeply) {
  Dataset ds = NewDataset();
  Element sq = Add(ds, 0x00082112);
  Dataset item = NewDataset();
  SetText(item, 0x00081155, "1.2.3");
  ASSERT_EQ(sq->SetDataset(0, item.get()), S_OK);
  Element copy;
  ASSERT_EQ(sq->Clone(copy.out()), S_OK);
  // Changed after the clone was taken; a copy that shared the item would now read "1.2.4".
  SetText(item, 0x00081155, "1.2.4");
  Dataset copiedItem;
  ASSERT_EQ(copy->GetDataset(0, copiedItem.out()), S_OK);
  EXPECT_NE(copiedItem.get(), item.get());
  EXPECT_EQ(Text(copiedItem, 0x00081155), "1.2.3");
  EXPECT_EQ(copy->GetTag(), 0x00082112u);
}

TEST(Dataset, SequenceItemsAreIndexedAndCounted) {
  Dataset ds = NewDataset();
  Element sq = Add(ds, 0x00082228);
  // Growing the count creates real empty datasets, not null items.
  EXPECT_EQ(sq->SetCount(2), S_OK);
  EXPECT_EQ(sq->GetCount(), 2u);
  Dataset second;
  ASSERT_EQ(sq->GetDataset(1, second.out()), S_OK);
  EXPECT_EQ(second->GetCount(), 0u);
  Dataset third = NewDataset();
  // An index equal to the count appends, which makes three items. Index 4 would then leave a gap
  // at 3 and is refused.
  EXPECT_EQ(sq->SetDataset(2, third.get()), S_OK);
  EXPECT_LT(sq->SetDataset(4, third.get()), 0);
  EXPECT_LT(sq->SetDataset(0, nullptr), 0);
  Element text = Add(ds, 0x00080060);
  EXPECT_LT(text->SetDataset(0, third.get()), 0);
}

TEST(Dataset, ReleasingADatasetReleasesItsElementsAndItems) {
  Dataset ds = NewDataset();
  Element sq = Add(ds, 0x00082218);
  Dataset item = NewDataset();
  Element inner = Add(item, 0x00080100);
  sq->SetDataset(0, item.get());
  EXPECT_EQ(RefCount(item.get()), 2u);   // ours and the sequence's
  EXPECT_EQ(RefCount(sq.get()), 2u);     // ours and the dataset's
  EXPECT_EQ(RefCount(inner.get()), 2u);
  // The raw pointers keep one reference each so the final counts can be seen. The sequence goes
  // from 2 to 3, to 2 when its holder lets go, to 1 with the dataset and to 0 at its Release. The
  // item goes from 2 to 3, then 2, then 1 once the sequence is gone, and to 0 at its own Release.
  Kx::Dicom::IElement* sqRaw = sq.get();
  sqRaw->AddRef();
  sq = Element();
  Kx::Dicom::IDataset* itemRaw = item.get();
  itemRaw->AddRef();
  item = Dataset();
  ds = Dataset();                        // drops the sequence's hold on the item
  EXPECT_EQ(sqRaw->Release(), 0u);       // the last reference: the item goes with it
  EXPECT_EQ(itemRaw->Release(), 0u);
  // The destroyed item gave up its element, which leaves the reference of the local holder.
  EXPECT_EQ(RefCount(inner.get()), 1u);
}

TEST(Dataset, QueryInterfaceAnswersItsOwnInterfaceOnly) {
  Dataset ds = NewDataset();
  void* p = nullptr;
  EXPECT_EQ(ds->QueryInterface(__uuidof(Kx::Dicom::IDataset), &p), S_OK);
  // A successful query adds a reference, and the raw pointer has no holder to give it back.
  static_cast<IUnknown*>(p)->Release();
  EXPECT_EQ(ds->QueryInterface(__uuidof(Kx::Dicom::IElement), &p), E_NOINTERFACE);
  // The pointer still held the earlier address, so null shows that a refused query clears it.
  EXPECT_EQ(p, nullptr);
}

TEST(DicomClass, IntraOralClassWritesItsClassMetaAndType2Attributes) {
  Dataset ds = NewDataset();
  Ref<Kx::Dicom::IClass> dicomClass;
  KxText uid("1.2.840.10008.5.1.4.1.1.1.3");
  ASSERT_EQ(Kx_LookupDicomClass(uid.get(), dicomClass.out()), S_OK);
  ASSERT_EQ(dicomClass->InitializeDataset(ds.get(), 2), S_OK);
  EXPECT_EQ(Text(ds, 0x00080016), "1.2.840.10008.5.1.4.1.1.1.3");
  EXPECT_EQ(Text(ds, 0x00020002), "1.2.840.10008.5.1.4.1.1.1.3");
  Element version;
  ASSERT_EQ(ds->GetElement(0x00020001, version.out()), S_OK);
  int64_t v = -1;
  // The version is the two bytes 0 and 1, so index 1 reads 1. Starting from -1 shows that the call
  // wrote the value.
  EXPECT_EQ(version->GetInt64(1, &v), S_OK);
  EXPECT_EQ(v, 1);
  // Type 2 attributes must be present but may be empty, so each tag has to be found with no
  // values.
  for (uint32_t tag : {0x00100010u, 0x00100020u, 0x00100030u, 0x00100040u, 0x00080020u,
                       0x00080030u, 0x00080090u, 0x00200010u, 0x00080050u, 0x00200011u,
                       0x00080070u, 0x00200013u, 0x00187004u, 0x00400555u}) {
    Element e;
    ASSERT_EQ(ds->GetElement(tag, e.out()), S_OK) << std::hex << tag;
    EXPECT_EQ(e->GetCount(), 0u) << std::hex << tag;
  }
}

TEST(DicomClass, UnknownClassIsEmptyAndType2IsOptional) {
  Ref<Kx::Dicom::IClass> dicomClass;
  KxText unknown("1.2.3.4");
  EXPECT_EQ(Kx_LookupDicomClass(unknown.get(), dicomClass.out()), S_FALSE);
  EXPECT_FALSE(dicomClass);
  EXPECT_EQ(Kx_LookupDicomClass(nullptr, dicomClass.out()), S_FALSE);

  KxText uid("1.2.840.10008.5.1.4.1.1.1.3");
  ASSERT_EQ(Kx_LookupDicomClass(uid.get(), dicomClass.out()), S_OK);
  Dataset ds = NewDataset();
  SetText(ds, 0x00100010, "Doe^Jane");
  ASSERT_EQ(dicomClass->InitializeDataset(ds.get(), 0), S_OK);
  EXPECT_EQ(ds->GetCount(), 4u);  // version, media class, SOP class, the name
  // Running it a second time on the same dataset adds what is missing and keeps the name.
  ASSERT_EQ(dicomClass->InitializeDataset(ds.get(), 2), S_OK);
  EXPECT_EQ(Text(ds, 0x00100010), "Doe^Jane");  // present values stay
}

TEST(Errors, CurrentErrorIsPerThreadAndNamesTheFault) {
  // Without a message of its own, the error takes a standard text for its code.
  Kx_SetError(E_POINTER, nullptr);
  EXPECT_EQ(ErrorText(), "Invalid pointer.");
  Ref<Kx::IError> error;
  ASSERT_EQ(Kx_GetError(error.out()), S_OK);
  EXPECT_EQ(error->GetCode(), E_POINTER);

  std::string seenOnThread;
  HRESULT codeOnThread = S_OK;
  // A new thread starts with no error although the main thread has one. Lower case letters are not
  // allowed in a CS value, so SetText fails there and the message names the tag. The main thread's
  // error is unchanged after the join.
  std::thread([&] {
    Ref<Kx::IError> none;
    codeOnThread = Kx_GetError(none.out());
    Dataset ds = NewDataset();
    SetText(ds, 0x00080060, "lower case");
    seenOnThread = ErrorText();
  }).join();
  EXPECT_EQ(codeOnThread, S_FALSE);
  EXPECT_NE(seenOnThread.find("(0008,0060)"), std::string::npos) << seenOnThread;
  EXPECT_EQ(ErrorText(), "Invalid pointer.");

  Kx_SetError(E_FAIL, "custom reason");
  EXPECT_EQ(ErrorText(), "custom reason");
}

TEST(Strings, CreateAllocAndFree) {
  Kx::StringRecord* s = nullptr;
  // The length decides, not the terminator: three of six characters are copied and a zero is
  // added.
  ASSERT_EQ(Kx_CreateString("abcdef", 3, &s), S_OK);
  EXPECT_EQ(std::string(s->text), "abc");
  EXPECT_EQ(s->length, 3u);
  Kx_FreeString(s);
  ASSERT_EQ(Kx_AllocString(5, &s), S_OK);
  EXPECT_EQ(s->length, 5u);
  // The terminating zero lies beyond the stated length, at index 5 of a five-character string.
  EXPECT_EQ(s->text[5], '\0');
  Kx_FreeString(s);
  EXPECT_EQ(Kx_FreeString(nullptr), S_OK);
  EXPECT_EQ(Kx_CreateString(nullptr, 0, &s), S_OK);
  EXPECT_EQ(s->length, 0u);
  Kx_FreeString(s);
  // A null source is accepted for length zero only.
  EXPECT_EQ(Kx_CreateString(nullptr, 4, &s), E_POINTER);
  // This length is 16 short of 2^32, so adding room for the record and its terminator could wrap
  // to a tiny size; the request has to be refused.
  EXPECT_EQ(Kx_AllocString(0xFFFFFFF0u, &s), E_OUTOFMEMORY);
}

TEST(Initialize, GivesATokenToHold) {
  Ref<IUnknown> token;
  ASSERT_EQ(Kx_Initialize(65535, token.out()), S_OK);
  EXPECT_TRUE(token);
  EXPECT_EQ(Kx_Initialize(65535, nullptr), E_POINTER);
}

}  // namespace
