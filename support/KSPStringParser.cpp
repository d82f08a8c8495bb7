/*
 * Offers two ways to cut a text. CKSPStringParser classifies runs of characters with wildcard
 * patterns, working from the end of the text and inserting at the front, so the globs come out in
 * text order. CKSPStringSplitter searches for literal separator strings from the start and appends
 * what lies between them. Both hand out results by index and answer an index out of range with an
 * empty text.
 */
#include "support/KSPStringParser.h"

#include <cstring>

#include "support/KSPWildcardMatch.h"

namespace {

const char kWordPattern[] = "[a..zA..Z0..9-_'@%]+";
// Blank, tab, CR, LF, VT, ~ ` " \ and the punctuation; "~]" is the bracket.
const char kSeparatorPattern[] = "[ \t\r\n\v~`\"\\!#$%^&*()+={}|:;?/>.<,[~]]+";

}  // namespace

CKSPStringParser::CKSPStringParser() {
  ResetWordPattern();
  ResetSeparatorPattern();
}

CKSPStringParser::~CKSPStringParser() { RemoveAll(); }

void CKSPStringParser::ResetWordPattern() { m_wordPattern = kWordPattern; }

void CKSPStringParser::ResetSeparatorPattern() { m_separatorPattern = kSeparatorPattern; }

// For "1.20" the last pattern fits first, with parts "1", "." and "20". "20" and then "." go to
// the front and "1" remains; the next round takes it as a whole word and ends.
void CKSPStringParser::Parse(const char* text) {
  RemoveAll();
  CString rest(text);
  CString wordThenSeparators;
  wordThenSeparators.Format("*%s%s", m_wordPattern.GetString(), m_separatorPattern.GetString());
  CString separatorsThenWord;
  separatorsThenWord.Format("*%s%s", m_separatorPattern.GetString(), m_wordPattern.GetString());
  // Each step takes the last word or separator run off the end.
  while (!rest.IsEmpty()) {
    CKSPWildcardMatch matcher(m_wordPattern, true);
    // The branches below read the captured parts by position: 0 is what the star took, 1 and 2 are
    // the two runs after it.
    matcher.SetCaptureMatches(true);
    if (matcher.Match(rest)) {
      InsertGlobAtFront(rest, CKSPStringParserGlob::kWord);
      return;
    }
    matcher.SetPattern(m_separatorPattern);
    if (matcher.Match(rest)) {
      InsertGlobAtFront(rest, CKSPStringParserGlob::kSeparators);
      return;
    }
    matcher.SetPattern(wordThenSeparators);
    if (matcher.Match(rest)) {
      // Part 2 goes in before part 1 because each insertion lands in front of the one before. Both
      // runs hold at least one character, so the rest shrinks every round.
      InsertGlobAtFront(matcher.GetMatchedPart(2, false), CKSPStringParserGlob::kSeparators);
      InsertGlobAtFront(matcher.GetMatchedPart(1, false), CKSPStringParserGlob::kWord);
      rest = matcher.GetMatchedPart(0, false);
      continue;
    }
    matcher.SetPattern(separatorsThenWord);
    if (matcher.Match(rest)) {
      InsertGlobAtFront(matcher.GetMatchedPart(2, false), CKSPStringParserGlob::kWord);
      InsertGlobAtFront(matcher.GetMatchedPart(1, false), CKSPStringParserGlob::kSeparators);
      rest = matcher.GetMatchedPart(0, false);
      continue;
    }
    // A rest that fits none of the four patterns, such as one ending in a character neither set
    // lists, is kept whole as a separator glob. RemoveSeparators will drop it.
    InsertGlobAtFront(rest, CKSPStringParserGlob::kSeparators);
    return;
  }
}

// Later globs move down: "3", ".", "1" becomes "3", "1", so indexes taken earlier no longer hold.
void CKSPStringParser::RemoveSeparators() {
  std::erase_if(m_globs, [](const auto& glob) { return glob->kind != CKSPStringParserGlob::kWord; });
}

void CKSPStringParser::RemoveAll() { m_globs.clear(); }

int CKSPStringParser::GetCount() const { return static_cast<int>(m_globs.size()); }

CString CKSPStringParser::GetGlobText(int index) const {
  if (index < 0 || index >= GetCount()) return CString();
  return m_globs[index]->text;
}

uint32_t CKSPStringParser::GetGlobKind(int index) const {
  if (index < 0 || index >= GetCount()) return CKSPStringParserGlob::kNone;
  return m_globs[index]->kind;
}

void CKSPStringParser::InsertGlobAtFront(const char* text, uint32_t kind) {
  auto glob = std::make_unique<CKSPStringParserGlob>();
  glob->text = text;
  glob->kind = kind;
  m_globs.insert(m_globs.begin(), std::move(glob));
}

void CKSPStringSplitter::AddSeparator(const char* separator) { m_separators.Add(separator); }

void CKSPStringSplitter::Split(const char* text) {
  // The default stays in the list, so separators added after a first split join "::" and do not
  // replace it.
  if (m_separators.IsEmpty()) m_separators.Add("::");
  if (text == nullptr || *text == '\0') {
    AddPart("");
    return;
  }
  if (IsSeparator(text)) {
    AddPart("");
    AddPart("");
    return;
  }
  CString rest(text);
  // "a::b::" gives "a", "b" and a last empty part, since a separator at the end still leaves an
  // empty rest to add.
  for (;;) {
    CString found;
    int at = FindFirstSeparator(rest, &found);
    if (at < 0) {
      AddPart(rest);
      return;
    }
    AddPart(rest.Left(at));
    rest = rest.Mid(at + found.GetLength());
  }
}

int CKSPStringSplitter::GetPartCount() const { return m_parts.GetSize(); }

CString CKSPStringSplitter::GetPart(int index) const {
  if (index < 0 || index >= m_parts.GetSize()) return CString();
  return m_parts[index];
}

// Covers parts of earlier splits too. A part of blanks becomes empty but is kept, so the count
// does not change.
void CKSPStringSplitter::TrimParts() {
  for (int i = 0; i < m_parts.GetSize(); ++i) m_parts[i].Trim();
}

bool CKSPStringSplitter::IsSeparator(const char* text) const {
  if (text == nullptr) return false;
  for (int i = 0; i < m_separators.GetSize(); ++i) {
    if (m_separators[i].Compare(text) == 0) return true;
  }
  return false;
}

// List order goes before text position: with "," listed ahead of ";", "a;b,c" gives 3, not 1.
int CKSPStringSplitter::FindFirstSeparator(const char* text, CString* found) const {
  if (text == nullptr) return -1;
  for (int i = 0; i < m_separators.GetSize(); ++i) {
    const CString& separator = m_separators[i];
    // An empty separator would split forever.
    if (separator.IsEmpty()) continue;
    if (const char* at = std::strstr(text, separator)) {
      if (found) *found = separator;
      return static_cast<int>(at - text);
    }
  }
  return -1;
}

void CKSPStringSplitter::AddPart(const char* text) { m_parts.Add(text); }
