// The extra-data group both image kinds carry: a text, a buffer the image may
// own, and two words.
#pragma once

#include <windows.h>

#include <cstdlib>

#include "framework/CString.h"

struct CKIPExtraData {
  CString text;
  void* buffer = nullptr;
  UINT size = 0;
  UINT owned = 0;
  UINT word1 = 0;
  UINT word2 = 0;

  CKIPExtraData() = default;
  CKIPExtraData(const CKIPExtraData&) = delete;
  CKIPExtraData& operator=(const CKIPExtraData&) = delete;
  ~CKIPExtraData() { FreeBuffer(); }

  // An owned buffer is a malloc block.
  void FreeBuffer() {
    if (owned && buffer) std::free(buffer);
    buffer = nullptr;
  }
  void SetBuffer(void* newBuffer, UINT newSize, bool own) {
    FreeBuffer();
    buffer = newBuffer;
    size = newSize;
    owned = own ? 1 : 0;
  }
  // Takes over src's group; src keeps no buffer, so only this one frees it.
  void TakeFrom(CKIPExtraData& src) {
    FreeBuffer();
    text = src.text;
    buffer = src.buffer;
    size = src.size;
    owned = src.owned;
    word1 = src.word1;
    word2 = src.word2;
    src.buffer = nullptr;
  }
  void Clear() {
    FreeBuffer();
    text.Empty();
    size = 0;
    owned = 0;
    word1 = word2 = 0;
  }
};
