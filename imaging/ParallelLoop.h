// The parallel loop of the image operations: a column range cut into
// contiguous chunks, run on a persistent pool of worker threads and on the
// calling thread, returning when every column is done.
//
// Chunking: with c columns and p processors there are c chunks of one column
// when c < p, else p chunks of c / p columns, the first c mod p one longer.
// A range of one column runs inline. An exception from a body stops the
// chunks that have not started and is raised again on the calling thread.
#pragma once

#include <cstdint>
#include <utility>

namespace kip {

// Processors the loop splits over: the machine's hardware threads unless a
// test has set a count (0 goes back to the machine's).
unsigned GetParallelProcessorCount();
void SetParallelProcessorCount(unsigned count);

struct ChunkBounds {
  uint32_t begin;
  uint32_t end;
};
uint32_t ParallelChunkCount(uint32_t first, uint32_t last, unsigned processors);
ChunkBounds ParallelChunk(uint32_t first, uint32_t last, unsigned processors, uint32_t chunk);

using ChunkFunction = void (*)(void* context, uint32_t begin, uint32_t end);
void RunParallelChunks(uint32_t first, uint32_t last, ChunkFunction function, void* context);

// body(begin, end) once per chunk.
template <class Body>
void ParallelForChunks(uint32_t first, uint32_t last, Body&& body) {
  using B = std::remove_reference_t<Body>;
  RunParallelChunks(
      first, last, [](void* context, uint32_t begin, uint32_t end) { (*static_cast<B*>(context))(begin, end); },
      const_cast<void*>(static_cast<const void*>(&body)));
}

// body(column) once per column.
template <class Body>
void ParallelFor(uint32_t first, uint32_t last, Body&& body) {
  ParallelForChunks(first, last, [&body](uint32_t begin, uint32_t end) {
    for (uint32_t column = begin; column < end; ++column) body(column);
  });
}

}  // namespace kip
