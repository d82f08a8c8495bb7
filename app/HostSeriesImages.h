// The host's own images that a capture continues from. The host's list is
// read by the class library's array layout and each of its images by its
// first member, the dataset handle; the rest of the host's objects belong to
// the host's build and is never touched. The module works on wrappers of its
// own over the host's datasets, which ExistingSeriesList refers to for the
// length of one capture.
#pragma once

#include <cstddef>
#include <cstdint>

// A pointer array as the class library lays it out.
struct HostPointerArray {
  const void* table;
  void* const* elements;
  int32_t count;
  int32_t capacity;
  int32_t growBy;
};
static_assert(sizeof(void*) != 4 || sizeof(HostPointerArray) == 20);
static_assert(sizeof(void*) != 4 || offsetof(HostPointerArray, elements) == 4);
static_assert(sizeof(void*) != 4 || offsetof(HostPointerArray, count) == 8);
static_assert(sizeof(void*) != 4 || offsetof(HostPointerArray, capacity) == 12);

// More images than any series a host keeps: a count above it is not a list.
constexpr int32_t kMaxHostSeriesImages = 65536;

// Every image of the host's list whose Series Instance UID equals seriesUid
// (ignoring case) joins ExistingSeriesList with its display images loaded.
// False, with the text, when the list is not a well-formed array.
bool CollectHostSeriesImages(const void* hostList, const char* seriesUid);
// The base image of an endo series joins ExistingSeriesList. False, with the
// text, when it holds no dataset.
bool AddHostBaseImage(const void* hostImage);
// Empties ExistingSeriesList and drops the module's wrappers over the host's
// datasets; the host's images stay as they are.
void ReleaseHostSeriesImages();
