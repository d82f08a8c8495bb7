/*
 * Builds fonts from sizes in tenths of a point and picks sizes at which a text fits a rectangle. A
 * description carries its size in lfWidth until LogFontPointsToHeight turns it into a pixel height
 * for one device, after which CreateFontFromLogFont makes the font. The CreateFontToFit functions
 * end in one loop that makes and measures ever smaller fonts, while FitFontPointSize measures once
 * and scales the result.
 */
#include "support/KSPFonts.h"

#include <algorithm>
#include <cstring>

#include "support/TextMeasuring.h"

namespace {

constexpr uint32_t kSmallestPointSize = 30;  // CreateFontFromPointSize
constexpr uint32_t kSmallestFittedSize = 20;
constexpr uint32_t kFitMeasureSize = 240;

std::unique_ptr<CFont> CreateFontAtSize(CDC* dc, LOGFONTA font, uint32_t sizeTenths) {
  // Replaces whatever width the caller's description had; font is a copy, so the same description
  // can serve for each size tried.
  font.lfWidth = static_cast<LONG>(sizeTenths);
  LogFontPointsToHeight(&font, dc);
  return CreateFontFromLogFont(&font);
}

bool TextFitsRect(CDC* dc, CFont* font, const RECT& rect, const char* text) {
  SIZE extent{};
  MeasureWrappedTextExtent(&extent, dc, font, &rect, text, true);
  return extent.cy <= rect.bottom - rect.top && extent.cx <= rect.right - rect.left;
}

}  // namespace

constinit const char DefaultDialogFontFace[] = "MS Shell Dlg";

void LogFontPointsToHeight(LOGFONTA* font, CDC* dc) {
  if (font == nullptr || dc == nullptr || dc->m_hDC == nullptr) return;
  const int64_t pixelsPerInch = dc->GetDeviceCaps(LOGPIXELSY);
  // A negative height asks GDI for the character height without internal leading. 120 tenths at 96
  // pixels per inch give 120 * 96 / 720 = 16, so -16.
  font->lfHeight = static_cast<LONG>(-(static_cast<int64_t>(font->lfWidth) * pixelsPerInch / 720));
  // Width 0 lets GDI choose the width to match the height. It also uses up the size: a second
  // conversion of the same description would give height 0.
  font->lfWidth = 0;
}

void LogFontPointsToScreenHeight(LOGFONTA* font) {
  if (font == nullptr) return;
  CDC screen;
  if (!screen.Attach(CreateDCA("DISPLAY", nullptr, nullptr, nullptr))) return;
  LogFontPointsToHeight(font, &screen);
}

std::unique_ptr<CFont> CreateFontFromLogFont(const LOGFONTA* font) {
  if (font == nullptr) return nullptr;
  auto made = std::make_unique<CFont>();
  if (!made->CreateFontIndirect(font)) return nullptr;
  return made;
}

LOGFONTA MakePointSizeLogFont(const char* face, uint32_t sizeTenths, bool bold, bool italic, uint8_t quality) {
  LOGFONTA font{};
  font.lfWidth = static_cast<LONG>(sizeTenths);
  font.lfWeight = bold ? 800 : 400;
  font.lfItalic = italic ? 1 : 0;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = quality;
  font.lfPitchAndFamily = 4;
  // One byte less than the field is copied, so the zeroed last byte ends a face name that was cut.
  if (face != nullptr) strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

std::unique_ptr<CFont> CreateFontFromPointSize(const char* face, uint32_t sizeTenths, bool bold, bool italic,
                                               uint8_t quality) {
  if (sizeTenths < kSmallestPointSize) return nullptr;
  LOGFONTA font = MakePointSizeLogFont(face, sizeTenths, bold, italic, quality);
  LogFontPointsToScreenHeight(&font);
  return CreateFontFromLogFont(&font);
}

std::unique_ptr<CFont> CreateFontToFitTextFromLogFont(CDC* dc, RECT rect, const char* text, const LOGFONTA* font,
                                                      uint32_t startTenths, uint32_t* usedTenths) {
  if (dc == nullptr || dc->m_hDC == nullptr || font == nullptr || text == nullptr || *text == '\0' ||
      IsRectEmpty(&rect) || startTenths < 10)
    return nullptr;
  std::unique_ptr<CFont> fitted = CreateFontAtSize(dc, *font, startTenths);
  if (!fitted) return nullptr;
  if (usedTenths != nullptr) *usedTenths = startTenths;
  bool fits = TextFitsRect(dc, fitted.get(), rect, text);
  // The signed 64-bit size can fall below zero without wrapping. A start of 95 tries 85, 75 and so
  // on to 25, as 15 is under the limit; a start of 15 gets only its first font.
  for (int64_t size = int64_t{startTenths} - 10; size >= kSmallestFittedSize && !fits; size -= 10) {
    std::unique_ptr<CFont> smaller = CreateFontAtSize(dc, *font, static_cast<uint32_t>(size));
    // Keeps the last font that could be made, with usedTenths still matching it.
    if (!smaller) break;
    fitted = std::move(smaller);
    if (usedTenths != nullptr) *usedTenths = static_cast<uint32_t>(size);
    fits = TextFitsRect(dc, fitted.get(), rect, text);
  }
  return fitted;
}

std::unique_ptr<CFont> CreateFontToFitTextFromFont(CDC* dc, RECT rect, const char* text, CFont* font,
                                                   uint32_t startTenths, uint32_t* usedTenths) {
  if (font == nullptr || font->m_hObject == nullptr) return nullptr;
  LOGFONTA description{};
  if (!font->GetLogFont(&description)) return nullptr;
  // Only the style of the existing font counts; its height and width are overwritten for each size
  // tried.
  return CreateFontToFitTextFromLogFont(dc, rect, text, &description, startTenths, usedTenths);
}

std::unique_ptr<CFont> CreateFontToFitText(CDC* dc, RECT rect, const char* text, uint32_t startTenths, bool bold,
                                           const char* face, bool italic, uint32_t* usedTenths, uint8_t quality) {
  const LOGFONTA font = MakePointSizeLogFont(face, startTenths, bold, italic, quality);
  return CreateFontToFitTextFromLogFont(dc, rect, text, &font, startTenths, usedTenths);
}

uint32_t FitFontPointSize(CDC* dc, RECT rect, const char* text, bool bold, const char* face, bool italic,
                          uint8_t quality, uint32_t minTenths, uint32_t maxTenths, bool wrap) {
  if (dc == nullptr || dc->m_hDC == nullptr) return 0;
  // A copy, since DT_CALCRECT overwrites it. With wrap, the lines break at the full width, before
  // rect is narrowed below.
  RECT measured = rect;
  {
    const LOGFONTA description = MakePointSizeLogFont(face, kFitMeasureSize, bold, italic, quality);
    std::unique_ptr<CFont> font = CreateFontAtSize(dc, description, kFitMeasureSize);
    if (font) {
      // Declared after font and therefore destroyed before it.
      CDCSelection selection(*dc, *font);
      dc->DrawText(text != nullptr ? text : "", -1, &measured, DT_CALCRECT | DT_NOCLIP | (wrap ? DT_WORDBREAK : 0));
    } else {
      // Without a font the extent is zero, so the function returns maxTenths further down.
      SetRectEmpty(&measured);
    }
  }
  if (rect.right - rect.left > 10) InflateRect(&rect, -5, 0);
  const double textWidth = measured.right - measured.left;
  const double textHeight = measured.bottom - measured.top;
  // An empty text would divide by zero; nothing limits its size.
  if (textWidth <= 0 || textHeight <= 0) return maxTenths;
  // The tighter direction decides. A text of 100 x 40 in a rectangle 210 x 50, narrowed to 200,
  // gives min(2.0, 1.25), so 240 * 1.25 = 300 tenths. The text is not measured again at that size,
  // so the result is an estimate.
  const double scale = std::min((rect.right - rect.left) / textWidth, (rect.bottom - rect.top) / textHeight);
  const double size = static_cast<double>(kFitMeasureSize) * scale;
  if (size <= static_cast<double>(minTenths)) return minTenths;
  // When the limits are reversed, minTenths wins here.
  if (size >= static_cast<double>(maxTenths)) return std::max(minTenths, maxTenths);
  return std::max(minTenths, static_cast<uint32_t>(size));
}
