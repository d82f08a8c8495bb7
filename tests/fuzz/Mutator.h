// Deterministic mutations of seed inputs: the same seed number, target and
// run number give the same input on every machine.
#pragma once

#include <cstdint>
#include <vector>

#include "FuzzTarget.h"

namespace fuzz {

class Random {
public:
  explicit Random(uint64_t seed) : m_state(seed) {}
  uint64_t Next();
  // 0 to bound - 1; 0 for a bound of 0.
  size_t Below(size_t bound) { return bound ? static_cast<size_t>(Next() % bound) : 0; }
  bool OneIn(size_t n) { return Below(n) == 0; }

private:
  uint64_t m_state;
};

class Mutator {
public:
  Mutator(const std::vector<Bytes>& seeds, bool text, size_t maxSize);
  // Input number run of the pass started with seed.
  Bytes Make(uint64_t seed, uint64_t run) const;

private:
  void MutateOnce(Bytes* bytes, Random& random) const;
  void MutateText(Bytes* bytes, Random& random) const;
  void SetLengthField(Bytes* bytes, Random& random) const;

  const std::vector<Bytes>& m_seeds;
  bool m_text;
  size_t m_maxSize;
};

}  // namespace fuzz
