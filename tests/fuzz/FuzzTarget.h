// One reader of outside input, driven with mutated bytes: its seeds, one
// run of one input, and what the run found wrong besides a crash or a hang.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// What one run found: each entry one broken promise of the reader.
class Findings {
public:
  void Add(const std::string& what) { m_items.push_back(what); }
  bool Empty() const { return m_items.empty(); }
  const std::vector<std::string>& Items() const { return m_items; }
  // The reader took the input (rather than refusing it).
  void Accepted() { m_accepted = true; }
  bool WasAccepted() const { return m_accepted; }

private:
  std::vector<std::string> m_items;
  bool m_accepted = false;
};

class FuzzTarget {
public:
  virtual ~FuzzTarget() = default;
  virtual const char* Name() const = 0;
  // Text inputs get word-level mutations beside the byte-level ones.
  virtual bool IsText() const { return false; }
  // Valid inputs the mutations start from; called once, after Prepare.
  virtual std::vector<Bytes> Seeds() = 0;
  // Sets up what every run needs; scratch is a folder of the target's own.
  virtual bool Prepare(const std::string& scratch) = 0;
  virtual void Run(const Bytes& input, Findings* findings) = 0;
};

// Every target, in the order they run.
std::vector<std::unique_ptr<FuzzTarget>> MakeTargets();

// Families, each in its own file.
void AddImageTargets(std::vector<std::unique_ptr<FuzzTarget>>* targets);
void AddSettingsTargets(std::vector<std::unique_ptr<FuzzTarget>>* targets);
void AddDentalTargets(std::vector<std::unique_ptr<FuzzTarget>>* targets);
void AddScannerTargets(std::vector<std::unique_ptr<FuzzTarget>>* targets);
void AddDicomTargets(std::vector<std::unique_ptr<FuzzTarget>>* targets);

}  // namespace fuzz
