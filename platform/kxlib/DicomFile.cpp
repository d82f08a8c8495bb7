/*
 * Turns a Dataset into the bytes of a DICOM Part 10 file and back. EncodePart10 settles the
 * transfer syntax, writes the file meta group into a buffer of its own to learn its length, then
 * writes the remaining elements with a second Writer. DecodePart10 finds the end of the meta
 * group, reads it, and sets up the Reader for the data set from the transfer syntax found there.
 * Both directions recurse through sequences with a depth count. Multi-byte values are copied in
 * memory order, so the little-endian form relies on a little-endian host.
 */
#include "DicomFile.h"

#include "Dictionary.h"
#include "Error.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace Kx::Dicom {

// Goes into the meta group only when the dataset has no implementation class UID of its own.
const char* const kImplementationClassUid = "1.2.826.0.1.3680043.10.1435.1.1";

// In these syntaxes the pixel data is a run of fragments instead of one plain value. Encoding and
// decoding both compare this answer with the encapsulated mark of the pixel element.
bool IsEncapsulatedSyntax(std::string_view uid) {
  return uid == Syntax::JpegLossless || uid == Syntax::JpegLosslessProcess14 || uid == Syntax::Rle;
}

bool IsSupportedSyntax(std::string_view uid) {
  return uid == Syntax::ExplicitLittle || uid == Syntax::ImplicitLittle || IsEncapsulatedSyntax(uid);
}

namespace {

// Bounds the recursion when reading and writing, so deep nesting ends in an error and not in an
// exhausted stack. The top dataset is depth 0, and items down to depth 32 pass.
constexpr int kMaxDepth = 32;

// ---------------------------------------------------------------- writing

class Writer {
 public:
  // The Writer appends to out without clearing it. The vector is borrowed and must outlive the
  // Writer.
  Writer(std::vector<uint8_t>* out, bool explicitVr) : out_(out), explicit_(explicitVr) {}

  void U16(uint16_t v) { Bytes(&v, 2); }
  void U32(uint32_t v) { Bytes(&v, 4); }
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    out_->insert(out_->end(), b, b + n);
  }
  // A tag is stored as two 16-bit numbers, group first, and not as one 32-bit number: 7FE00010
  // becomes the bytes E0 7F 10 00.
  void Tag(uint32_t tag) {
    U16(static_cast<uint16_t>(tag >> 16));
    U16(static_cast<uint16_t>(tag));
  }

  // skipMeta leaves out group 2 at this level only; Sequence passes false for its items.
  HRESULT WriteDataset(const Dicom::Dataset& dataset, int depth, bool skipMeta) {
    if (depth > kMaxDepth) return Fail(E_INVALIDARG, "Sequences are nested too deeply to write.");
    for (const ComPtr<Element>& e : dataset.Elements()) {
      if (TagElement(e->Tag()) == 0) continue;  // group lengths are not kept
      if (skipMeta && TagGroup(e->Tag()) == 2) continue;
      if (HRESULT hr = WriteElement(*e, depth); FAILED(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT WriteElement(const Dicom::Element& e, int depth) {
    if (e.Kind() == ValueKindSequence) return Sequence(e, depth);
    if (e.Kind() == ValueKindEncapsulated) return Encapsulated(e);
    std::vector<uint8_t> value;
    if (HRESULT hr = Encode(e, &value); FAILED(hr)) return hr;
    Header(e.Tag(), e.Vr(), value.size());
    // Implicit VR and the long explicit form have a 32-bit length. The short form has 16 bits,
    // where 0xFFFE is the largest even length. The header is already in the output when this check
    // fails, so the buffer is of use only after success.
    if (!explicit_ || e.Info().longLength || value.size() <= 0xFFFE) {
      Bytes(value.data(), value.size());
      return S_OK;
    }
    return Fail(E_INVALIDARG, "The value of (%04X,%04X) is too long for its VR.", e.Tag() >> 16,
                e.Tag() & 0xFFFF);
  }

 private:
  void Header(uint32_t tag, uint16_t vr, uint64_t length) {
    Tag(tag);
    if (!explicit_) {
      U32(static_cast<uint32_t>(length));
      return;
    }
    U16(vr);
    // The long form puts two zero bytes after the VR and then a 32-bit length, 12 bytes in all;
    // the short form takes 8.
    if (FindVr(vr)->longLength) {
      U16(0);
      U32(static_cast<uint32_t>(length));
    } else {
      U16(static_cast<uint16_t>(length));
    }
  }

  HRESULT Sequence(const Dicom::Element& e, int depth) {
    // An undefined length saves encoding the items beforehand just to measure them. In return each
    // item and the sequence itself must be closed by a delimiter, which the Reader looks for.
    Header(e.Tag(), VR_SQ, 0xFFFFFFFFu);
    for (const ComPtr<Dicom::Dataset>& item : e.items) {
      Tag(Tags::Item);
      U32(0xFFFFFFFFu);
      if (HRESULT hr = WriteDataset(*item, depth + 1, false); FAILED(hr)) return hr;
      Tag(Tags::ItemDelimiter);
      U32(0);
    }
    Tag(Tags::SequenceDelimiter);
    U32(0);
    return S_OK;
  }

  HRESULT Encapsulated(const Dicom::Element& e) {
    Header(e.Tag(), VR_OB, 0xFFFFFFFFu);
    Tag(Tags::Item);
    if (e.fragments.size() > 1) {
      // One offset per fragment, as each fragment holds a whole frame. Offsets count from the
      // first item after the table and include the 8-byte item headers and the padding: fragments
      // of 101 and 50 bytes get 0 and 110.
      U32(static_cast<uint32_t>(4 * e.fragments.size()));
      uint32_t offset = 0;
      for (const auto& f : e.fragments) {
        U32(offset);
        offset += 8 + static_cast<uint32_t>((f.size() + 1) & ~size_t{1});
      }
    } else {
      U32(0);
    }
    for (const auto& f : e.fragments) {
      Tag(Tags::Item);
      U32(static_cast<uint32_t>((f.size() + 1) & ~size_t{1}));
      Bytes(f.data(), f.size());
      if (f.size() & 1) out_->push_back(0);
    }
    Tag(Tags::SequenceDelimiter);
    U32(0);
    return S_OK;
  }

  static void Append(std::vector<uint8_t>* v, const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    v->insert(v->end(), b, b + n);
  }

  // Builds the value in memory first, because the header needs its length. Text forms, IS and DS
  // among them, leave the switch by break and are padded below; the binary forms return from
  // inside it.
  HRESULT Encode(const Dicom::Element& e, std::vector<uint8_t>* v) {
    const VrInfo& info = e.Info();
    std::string text;
    double stored;
    switch (e.Kind()) {
      case ValueKindText:
        for (size_t i = 0; i < e.texts.size(); ++i) {
          if (i) text += '\\';
          text += e.texts[i];
        }
        break;
      case ValueKindSigned:
        if (e.Vr() == VR_IS) {
          for (size_t i = 0; i < e.signeds.size(); ++i) {
            if (i) text += '\\';
            text += std::to_string(e.signeds[i]);
          }
          break;
        }
        // Copies the low unitSize bytes of the 64-bit number, which in two's complement are the
        // shorter number: -2 in a 2-byte unit becomes FE FF.
        for (int64_t s : e.signeds) Append(v, &s, info.unitSize);
        return S_OK;
      case ValueKindUnsigned:
        for (uint64_t u : e.unsigneds) {
          if (e.Vr() == VR_AT) {
            // An attribute tag as a value has the same layout as an element's own tag, group
            // before element, so it cannot be copied as one 32-bit number.
            uint16_t parts[2] = {static_cast<uint16_t>(u >> 16), static_cast<uint16_t>(u)};
            Append(v, parts, 4);
          } else {
            Append(v, &u, info.unitSize);
          }
        }
        return S_OK;
      case ValueKindReal:
        if (e.Vr() == VR_DS) {
          for (size_t i = 0; i < e.reals.size(); ++i) {
            if (i) text += '\\';
            text += FormatDecimal(e.reals[i], 16, &stored);
          }
          break;
        }
        for (double d : e.reals) {
          if (e.Vr() == VR_FL) {
            float f = static_cast<float>(d);
            Append(v, &f, 4);
          } else {
            Append(v, &d, 8);
          }
        }
        return S_OK;
      case ValueKindBinary:
        *v = e.bytes;
        if (v->size() & 1) v->push_back(0);
        return S_OK;
      default:
        return Fail(E_INVALIDARG);
    }
    Append(v, text.data(), text.size());
    // Values must have an even length, and the pad byte depends on the VR. The IS values 10 and 12
    // give five characters with their backslash, so one pad byte follows.
    if (v->size() & 1) v->push_back(static_cast<uint8_t>(info.padding));
    return S_OK;
  }

  std::vector<uint8_t>* out_;
  bool explicit_;
};

// A fallbackTag of 0 means there is no second place to look.
std::string MetaText(const Dicom::Dataset& dataset, uint32_t metaTag, uint32_t fallbackTag) {
  std::string text = dataset.Text(metaTag);
  return text.empty() && fallbackTag ? dataset.Text(fallbackTag) : text;
}

// ---------------------------------------------------------------- reading

struct Cursor {
  const uint8_t* data;
  // An end index into data, not a count of the bytes left. Nested cursors keep the same data
  // pointer and differ only in this bound and in pos.
  size_t size;
  size_t pos = 0;

  size_t Left() const { return size - pos; }
  // Comparing n with what is left avoids the overflow that pos + n could have. It relies on pos
  // not passing size, or the unsigned difference would wrap.
  bool Has(size_t n) const { return n <= Left(); }
  // U16 and U32 do not check the bound, so callers ask Has first. memcpy is used because pos may
  // be unaligned.
  uint16_t U16() {
    uint16_t v;
    std::memcpy(&v, data + pos, 2);
    pos += 2;
    return v;
  }
  uint32_t U32() {
    uint32_t v;
    std::memcpy(&v, data + pos, 4);
    pos += 4;
    return v;
  }
};

// Fills a dataset by recursive descent. Body loops over the elements, OneElement reads one header
// and hands the value to Sequence, Fragments or Decode, and Sequence calls Body again for each
// item. The first error ends the whole read.
class Reader {
 public:
  Reader() = default;

  // Elements until the end of c, or (undefined length) until an item delimiter.
  HRESULT Body(Dicom::Dataset* dataset, int depth, Cursor* c, bool untilDelimiter) {
    if (depth > kMaxDepth) return Fail(E_INVALIDARG, "Sequences are nested too deeply.");
    while (c->Left() > 0) {
      // Eight bytes are the shortest header in either VR form, and also the size of a delimiter
      // with its length.
      if (!c->Has(8)) return Truncated();
      uint32_t tag = PeekTag(*c);
      if (tag == Tags::ItemDelimiter) {
        if (!untilDelimiter) return Fail(E_INVALIDARG, "Item delimiter outside an item.");
        c->pos += 8;
        return S_OK;
      }
      // The file meta information was read and checked before the data set;
      // another transfer syntax here would send frames to the wrong decoder.
      if (fileMetaRead && depth == 0 && TagGroup(tag) == 2)
        return Fail(E_INVALIDARG, "The data set holds (%04X,%04X) of the file meta information, which comes before it.",
                    tag >> 16, tag & 0xFFFF);
      if (HRESULT hr = OneElement(dataset, depth, c); FAILED(hr)) return hr;
    }
    // Reaching the end is normal for a body with a known bound, but an item of undefined length
    // still lacks its delimiter here.
    return untilDelimiter ? Truncated() : S_OK;
  }

  bool explicitVr = true;
  bool fileMetaRead = false;  // group 2 is refused
  const Dicom::Dataset* context = nullptr;  // for the frame count of pixel data

 private:
  static HRESULT Truncated() { return Fail(E_INVALIDARG, "The DICOM data ends before its last element."); }

  // Leaves pos alone, so Body can test for a delimiter before OneElement takes the same tag. At
  // least four bytes must be left.
  static uint32_t PeekTag(const Cursor& c) {
    uint16_t g, e;
    std::memcpy(&g, c.data + c.pos, 2);
    std::memcpy(&e, c.data + c.pos + 2, 2);
    return (uint32_t{g} << 16) | e;
  }

  HRESULT OneElement(Dicom::Dataset* dataset, int depth, Cursor* c) {
    if (!c->Has(8)) return Truncated();
    uint32_t tag = PeekTag(*c);
    c->pos += 4;
    uint16_t vr;
    uint32_t length;
    // Group 2 is in explicit VR whatever form the data set uses.
    bool isExplicit = explicitVr || TagGroup(tag) == 2;
    if (isExplicit) {
      vr = c->U16();
      const VrInfo* info = FindVr(vr);
      if (!info)
        return Fail(E_INVALIDARG, "(%04X,%04X) has the unknown VR %s.", tag >> 16, tag & 0xFFFF,
                    VrName(vr).c_str());
      if (info->longLength) {
        // The check for 8 bytes covers the tag, the VR and the two reserved bytes, but not the
        // 32-bit length that follows them.
        if (!c->Has(6)) return Truncated();
        c->pos += 2;
        length = c->U32();
      } else {
        length = c->U16();
      }
    } else {
      length = c->U32();
      vr = DefaultVr(tag);
      // Implicit VR gives no type in the stream, so an undefined length is what reveals a
      // sequence, even if DefaultVr says otherwise. Pixel data is left out because there it
      // announces fragments.
      if (length == 0xFFFFFFFFu && tag != Tags::PixelData) vr = VR_SQ;
    }
    if (!IsElementTag(tag)) return Fail(E_INVALIDARG, "Item tag where an element belongs.");

    if (vr == VR_SQ || (length == 0xFFFFFFFFu && vr == VR_UN && isExplicit)) {
      if (vr != VR_SQ) return Fail(E_INVALIDARG, "UN of undefined length is not supported.");
      ComPtr<Element> e = MakeObject<Element>(tag, VR_SQ);
      if (HRESULT hr = Sequence(e.Get(), length, depth, c); FAILED(hr)) return hr;
      Keep(dataset, std::move(e));
      return S_OK;
    }
    if (length == 0xFFFFFFFFu) {
      if (tag != Tags::PixelData || (vr != VR_OB && vr != VR_OW && vr != VR_UN))
        return Fail(E_INVALIDARG, "(%04X,%04X) has an undefined length.", tag >> 16, tag & 0xFFFF);
      // Encapsulated pixel data becomes OB even when the stream or the dictionary gave OW or UN.
      ComPtr<Element> e = MakeObject<Element>(tag, VR_OB);
      if (HRESULT hr = Fragments(e.Get(), c); FAILED(hr)) return hr;
      Keep(dataset, std::move(e));
      return S_OK;
    }
    if (!c->Has(length))
      return Fail(E_INVALIDARG, "The length of (%04X,%04X) runs past the end of the data.",
                  tag >> 16, tag & 0xFFFF);
    const uint8_t* value = c->data + c->pos;
    c->pos += length;
    if (TagElement(tag) == 0) return S_OK;  // group lengths are recomputed on writing
    ComPtr<Element> e = MakeObject<Element>(tag, vr);
    if (HRESULT hr = Decode(e.Get(), value, length); FAILED(hr)) return hr;
    Keep(dataset, std::move(e));
    return S_OK;
  }

  // Put replaces an element of the same tag, so when the data repeats a tag the last one stays.
  static void Keep(Dicom::Dataset* dataset, ComPtr<Element> e) { dataset->Put(std::move(e)); }

  HRESULT Sequence(Element* sq, uint32_t length, int depth, Cursor* outer) {
    // Works on a copy with its own bound, so the items cannot read past the end of a sequence of
    // defined length. The outer cursor moves only after success.
    Cursor c = *outer;
    bool undefined = length == 0xFFFFFFFFu;
    if (!undefined) {
      if (!outer->Has(length)) return Truncated();
      c.size = outer->pos + length;
    }
    while (true) {
      // A defined length ends exactly at its bound; an undefined one ends only at the sequence
      // delimiter.
      if (!undefined && c.Left() == 0) break;
      if (!c.Has(8)) return Truncated();
      uint32_t tag = PeekTag(c);
      c.pos += 4;
      uint32_t itemLength = c.U32();
      if (tag == Tags::SequenceDelimiter) {
        if (!undefined) return Fail(E_INVALIDARG, "Sequence delimiter in a sequence of defined length.");
        break;
      }
      if (tag != Tags::Item) return Fail(E_INVALIDARG, "A sequence holds something other than items.");
      ComPtr<Dicom::Dataset> item = MakeObject<Dicom::Dataset>();
      if (itemLength == 0xFFFFFFFFu) {
        if (HRESULT hr = Body(item.Get(), depth + 1, &c, true); FAILED(hr)) return hr;
      } else {
        if (!c.Has(itemLength)) return Truncated();
        // The item gets a bound of its own. Body reads up to that bound or fails, so skipping
        // itemLength afterwards lands on the next item.
        Cursor inner{c.data, c.pos + itemLength, c.pos};
        if (HRESULT hr = Body(item.Get(), depth + 1, &inner, false); FAILED(hr)) return hr;
        c.pos += itemLength;
      }
      sq->items.push_back(std::move(item));
    }
    outer->pos = c.pos;
    return S_OK;
  }

  HRESULT Fragments(Element* pixels, Cursor* c) {
    std::vector<uint32_t> offsets;
    std::vector<std::pair<size_t, uint32_t>> pieces;  // position, length
    bool first = true;
    while (true) {
      if (!c->Has(8)) return Truncated();
      uint32_t tag = PeekTag(*c);
      c->pos += 4;
      uint32_t length = c->U32();
      if (tag == Tags::SequenceDelimiter) break;
      if (tag != Tags::Item || length == 0xFFFFFFFFu)
        return Fail(E_INVALIDARG, "Encapsulated pixel data holds something other than fragments.");
      if (!c->Has(length)) return Truncated();
      // The first item is the offset table, even when it is empty. Later items are fragments,
      // noted by position here and copied only in GroupFragments.
      if (first) {
        for (uint32_t i = 0; i + 4 <= length; i += 4) {
          uint32_t o;
          std::memcpy(&o, c->data + c->pos + i, 4);
          offsets.push_back(o);
        }
        first = false;
      } else {
        pieces.emplace_back(c->pos, length);
      }
      c->pos += length;
    }
    if (first) return Fail(E_INVALIDARG, "Encapsulated pixel data without an offset table.");
    int64_t frames = 1;
    // The context is the dataset still being filled, so the frame count must have been read by
    // now. Tag order sees to that, as (0028,0008) comes before (7FE0,0010). Without a context the
    // count stays 1.
    if (context) context->Integer(Tags::NumberOfFrames, &frames);
    if (frames < 1 || frames > 1 << 20) return Fail(E_INVALIDARG, "Bad number of frames.");
    return GroupFragments(pixels, *c, pieces, offsets, static_cast<size_t>(frames));
  }

  // One byte vector per frame, from the fragments and the offset table.
  static HRESULT GroupFragments(Element* pixels, const Cursor& c,
                                const std::vector<std::pair<size_t, uint32_t>>& pieces,
                                const std::vector<uint32_t>& offsets, size_t frames) {
    pixels->encapsulated = true;
    std::vector<size_t> starts;  // index of each frame's first fragment
    // The cases that need no offset table come first: one fragment per frame, then a single frame
    // made of all fragments. Otherwise the table must have one offset per frame.
    if (pieces.size() == frames) {
      for (size_t i = 0; i < frames; ++i) starts.push_back(i);
    } else if (frames == 1) {
      starts.push_back(0);
    } else if (offsets.size() == frames) {
      // Walks the fragments and marks those whose position matches the next offset. With lengths
      // 100, 60 and 80 the positions are 0, 108 and 176, so the offsets 0 and 176 give a first
      // frame of two fragments and a second of one.
      uint32_t position = 0;
      size_t next = 0;
      for (size_t i = 0; i < pieces.size(); ++i) {
        if (next < frames && offsets[next] == position) {
          starts.push_back(i);
          ++next;
        }
        position += 8 + pieces[i].second;
      }
      if (starts.size() != frames) return Fail(E_INVALIDARG, "The offset table does not fit the fragments.");
    } else {
      return Fail(E_INVALIDARG, "Cannot tell the frames of the encapsulated pixel data apart.");
    }
    if (pieces.empty()) {
      // A single frame without fragments is accepted and leaves the element's fragments empty.
      return frames == 1 ? S_OK : Fail(E_INVALIDARG, "Encapsulated pixel data without fragments.");
    }
    // An end mark, so that the last frame also finds its end at starts[f + 1].
    starts.push_back(pieces.size());
    for (size_t f = 0; f + 1 < starts.size(); ++f) {
      // Item lengths include padding, so a frame of 101 bytes written by Encapsulated comes back
      // with 102.
      std::vector<uint8_t> frame;
      for (size_t i = starts[f]; i < starts[f + 1]; ++i)
        frame.insert(frame.end(), c.data + pieces[i].first, c.data + pieces[i].first + pieces[i].second);
      pixels->fragments.push_back(std::move(frame));
    }
    return S_OK;
  }

  static HRESULT BadValue(const Element* e) {
    return Fail(E_INVALIDARG, "(%04X,%04X) holds a value that is not valid for its VR %s.",
                e->Tag() >> 16, e->Tag() & 0xFFFF, VrName(e->Vr()).c_str());
  }

  HRESULT Decode(Element* e, const uint8_t* p, uint32_t length) {
    const VrInfo& info = e->Info();
    // The loops below step by unitSize and copy a full unit each time, so a remainder would make
    // them read past the value. IS and DS are numbers in text form and are parsed further down.
    if (info.unitSize && e->Kind() != ValueKindText && e->Vr() != VR_IS && e->Vr() != VR_DS &&
        length % info.unitSize)
      return BadValue(e);
    switch (e->Kind()) {
      case ValueKindBinary:
        e->bytes.assign(p, p + length);
        return S_OK;
      case ValueKindUnsigned:
        for (uint32_t i = 0; i < length; i += info.unitSize) {
          uint64_t v = 0;
          if (e->Vr() == VR_AT) {
            uint16_t g, el;
            std::memcpy(&g, p + i, 2);
            std::memcpy(&el, p + i + 2, 2);
            v = (uint64_t{g} << 16) | el;
          } else {
            // v starts at zero, so a shorter unit is extended with zero bits.
            std::memcpy(&v, p + i, info.unitSize);
          }
          e->unsigneds.push_back(v);
        }
        return S_OK;
      case ValueKindSigned:
        if (e->Vr() != VR_IS) {
          for (uint32_t i = 0; i < length; i += info.unitSize) {
            int64_t v = 0;
            // Going through a signed type of the exact width extends the sign: FE FF becomes -2
            // and not 65534.
            if (info.unitSize == 2) { int16_t s; std::memcpy(&s, p + i, 2); v = s; }
            if (info.unitSize == 4) { int32_t s; std::memcpy(&s, p + i, 4); v = s; }
            if (info.unitSize == 8) std::memcpy(&v, p + i, 8);
            e->signeds.push_back(v);
          }
          return S_OK;
        }
        break;
      case ValueKindReal:
        if (e->Vr() != VR_DS) {
          for (uint32_t i = 0; i < length; i += info.unitSize) {
            double d;
            if (info.unitSize == 4) { float f; std::memcpy(&f, p + i, 4); d = f; }
            else std::memcpy(&d, p + i, 8);
            e->reals.push_back(d);
          }
          return S_OK;
        }
        break;
      default: break;
    }
    // Text, and the text forms of IS and DS.
    std::string_view all(reinterpret_cast<const char*>(p), length);
    while (!all.empty() && (all.back() == ' ' || all.back() == '\0')) all.remove_suffix(1);
    // An empty value is valid: the element is kept and has no values.
    if (all.empty()) return S_OK;
    size_t start = 0;
    while (true) {
      // A VR with a single value keeps a backslash as part of its text. Elsewhere it separates
      // values, and two in a row leave an empty text between them.
      size_t end = info.multiValued ? all.find('\\', start) : std::string_view::npos;
      std::string_view value = all.substr(start, end == std::string_view::npos ? end : end - start);
      if (e->Kind() == ValueKindText) {
        while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
        e->texts.emplace_back(value);
      } else if (e->Vr() == VR_IS) {
        int64_t v;
        // A number that parses but lies outside the range of IS is refused as well.
        if (!ParseInteger(value, &v) || !IntegerFits(VR_IS, v)) return BadValue(e);
        e->signeds.push_back(v);
      } else {
        double d;
        if (!ParseDecimal(value, &d)) return BadValue(e);
        e->reals.push_back(d);
      }
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    return S_OK;
  }

};

}  // namespace

// Replaces the content of file once the checks on the dataset have passed. An error after that
// point can leave it partly written, so callers may use it only on success.
HRESULT EncodePart10(Dataset& dataset, std::vector<uint8_t>* file) {
  std::string syntax = MetaText(dataset, Tags::TransferSyntax, 0);
  if (syntax.empty()) syntax = Syntax::ExplicitLittle;
  if (!IsSupportedSyntax(syntax))
    return Fail(E_INVALIDARG, "Cannot write the transfer syntax %s.", syntax.c_str());
  Element* pixels = dataset.Find(Tags::PixelData);
  // Pixel data is written as it stands, without conversion between forms, so it must already fit
  // the transfer syntax.
  if (pixels && pixels->encapsulated != IsEncapsulatedSyntax(syntax))
    return Fail(E_INVALIDARG, "The pixel data does not match the transfer syntax %s.", syntax.c_str());
  std::string sopClass = MetaText(dataset, Tags::MediaStorageSopClass, Tags::SopClass);
  std::string sopInstance = MetaText(dataset, Tags::MediaStorageSopInstance, Tags::SopInstance);
  if (sopClass.empty() || sopInstance.empty())
    return Fail(E_INVALIDARG, "The dataset has no SOP Class UID or no SOP Instance UID.");

  try {
    // The meta group as stored, with the attributes a reader needs filled in.
    ComPtr<Dataset> meta = MakeObject<Dataset>();
    // Put shares these elements with the caller's dataset. That is why an empty one is replaced
    // below by a new Element: filling it in place would change the caller's data.
    for (const ComPtr<Element>& e : dataset.Elements())
      if (TagGroup(e->Tag()) == 2 && TagElement(e->Tag()) != 0) meta->Put(e);
    if (!meta->Find(Tags::FileMetaVersion)) {
      ComPtr<Element> version = meta->Obtain(Tags::FileMetaVersion);
      version->bytes = {0, 1};
    }
    struct { uint32_t tag; std::string value; } required[] = {
        {Tags::MediaStorageSopClass, sopClass},
        {Tags::MediaStorageSopInstance, sopInstance},
        {Tags::TransferSyntax, syntax},
        {Tags::ImplementationClass, kImplementationClassUid},
    };
    for (auto& r : required) {
      Element* e = meta->Find(r.tag);
      if (!e || e->TextAt(0).empty()) {
        ComPtr<Element> filled = MakeObject<Element>(r.tag, VR_UI);
        if (HRESULT hr = filled->SetText(0, r.value); FAILED(hr)) return hr;
        meta->Put(filled);
      }
    }
    std::vector<uint8_t> metaBytes;
    // The meta group is explicit VR in every transfer syntax. It goes to a separate buffer because
    // its length is written ahead of it.
    Writer metaWriter(&metaBytes, true);
    if (HRESULT hr = metaWriter.WriteDataset(*meta, 0, false); FAILED(hr)) return hr;

    file->assign(128, 0);
    file->insert(file->end(), {'D', 'I', 'C', 'M'});
    Writer w(file, syntax != Syntax::ImplicitLittle);
    // WriteDataset skips group lengths, so this element is put together by hand: tag, VR, a 16-bit
    // length of 4 and the number of meta bytes that follow.
    w.Tag(Tags::FileMetaGroupLength);
    w.Bytes("UL", 2);
    w.U16(4);
    w.U32(static_cast<uint32_t>(metaBytes.size()));
    w.Bytes(metaBytes.data(), metaBytes.size());
    return w.WriteDataset(dataset, 0, true);
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
}

// The output pointer is assigned only after all checks have passed, so a failure leaves it as it
// was.
HRESULT DecodePart10(const uint8_t* data, size_t size, ComPtr<Dataset>* dataset) {
  if (!data || size < 132 || std::memcmp(data + 128, "DICM", 4) != 0)
    return Fail(E_INVALIDARG, "Not a DICOM file: no DICM prefix.");
  try {
    ComPtr<Dataset> result = MakeObject<Dataset>();
    size_t pos = 132;
    {
      // Bound the meta group: elements of group 2 that follow one another.
      size_t end = pos;
      // Steps from header to header instead of relying on the stored group length. A version
      // element of 2 bytes in the long form takes 12 + 2 = 14, and a UID of 20 bytes takes 8 + 20
      // = 28.
      while (end + 8 <= size) {
        uint16_t group;
        std::memcpy(&group, data + end, 2);
        if (group != 2) break;
        char vr[2] = {static_cast<char>(data[end + 4]), static_cast<char>(data[end + 5])};
        const VrInfo* info = FindVr(VrCode(vr[0], vr[1]));
        if (!info) return Fail(E_INVALIDARG, "The file meta information has an unknown VR.");
        uint64_t length;
        size_t header;
        if (info->longLength) {
          if (end + 12 > size) return Fail(E_INVALIDARG, "The file meta information is truncated.");
          uint32_t l;
          std::memcpy(&l, data + end + 8, 4);
          length = l;
          header = 12;
        } else {
          uint16_t l;
          std::memcpy(&l, data + end + 6, 2);
          length = l;
          header = 8;
        }
        // length has 64 bits, so adding a large 32-bit length from the file does not wrap the sum.
        if (length == 0xFFFFFFFFu || end + header + length > size)
          return Fail(E_INVALIDARG, "The file meta information is truncated.");
        end += header + static_cast<size_t>(length);
      }
      // The bound at end keeps this pass out of the data set, whose VR form is known only once the
      // transfer syntax has been read.
      Cursor metaCursor{data, end, pos};
      Reader r;
      if (HRESULT hr = r.Body(result.Get(), 0, &metaCursor, false); FAILED(hr)) return hr;
      pos = end;
    }
    std::string syntax = result->Text(Tags::TransferSyntax);
    if (syntax.empty()) return Fail(E_INVALIDARG, "The file names no transfer syntax.");
    if (!IsSupportedSyntax(syntax))
      return Fail(E_INVALIDARG, "The transfer syntax %s is not supported.", syntax.c_str());
    Cursor body{data, size, pos};
    Reader r;
    // The second pass adds to the same result, which then holds the meta group and the data set
    // together.
    r.explicitVr = syntax != Syntax::ImplicitLittle;
    r.fileMetaRead = true;
    r.context = result.Get();
    if (HRESULT hr = r.Body(result.Get(), 0, &body, false); FAILED(hr)) return hr;
    Element* pixels = result->Find(Tags::PixelData);
    // The reader marks pixels by their undefined length alone, so this catches data whose form
    // contradicts the named syntax.
    if (pixels && pixels->encapsulated != IsEncapsulatedSyntax(syntax))
      return Fail(E_INVALIDARG, "The pixel data does not match the transfer syntax %s.", syntax.c_str());
    *dataset = std::move(result);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
}

}  // namespace Kx::Dicom
