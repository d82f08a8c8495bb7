/*
 * Runs the menu translation on real Win32 menus with a fake host in place of the translating one.
 * The fixture nests a Recent popup in a File popup in a menu bar. A test installs a callback,
 * translates a menu and reads the item texts back by position. What the host was asked is logged
 * in g_asked, and g_padding lengthens its answers, so both are reset before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/Translator.h"

namespace {

std::vector<std::string> g_asked;
std::string g_prefix = "[";
size_t g_padding = 0;

// Wraps each text in brackets, padded to make it long when asked.
void __stdcall Bracket(const char* text, char* out, UINT outSize) {
  g_asked.push_back(text);
  std::string answer = g_prefix + std::string(g_padding, 'p') + text + "]";
  // strncpy writes no terminator when the answer is too long. The last byte is left alone and ends
  // the text only because the buffer arrives filled with zeros.
  std::strncpy(out, answer.c_str(), outSize - 1);
}

void __stdcall WriteNothing(const char*, char*, UINT) {}

class TranslateMenus : public ::testing::Test {
protected:
  void SetUp() override {
    g_asked.clear();
    g_padding = 0;
    m_menu = CreateMenu();
    m_file = CreatePopupMenu();
    m_recent = CreatePopupMenu();
    AppendMenuA(m_recent, MF_STRING, 201, "a.Progression");
    AppendMenuA(m_file, MF_STRING, 101, "&Open\tCtrl+O");
    AppendMenuA(m_file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m_file, MF_POPUP, reinterpret_cast<UINT_PTR>(m_recent), "Recent");
    // Attaching a popup hands it to its parent menu. From here on the bar owns the whole tree.
    AppendMenuA(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_file), "&File");
  }
  void TearDown() override {
    // The translator is global and outlives the fixture, so a callback left here would reach into
    // later tests.
    TheTextTranslator.SetCallback(nullptr);
    // Destroying the bar also destroys the attached popups, so they must not be destroyed again on
    // their own.
    DestroyMenu(m_menu);
  }

  static std::string Text(HMENU menu, int position) {
    char buffer[512] = {};
    GetMenuStringA(menu, position, buffer, sizeof buffer, MF_BYPOSITION);
    return buffer;
  }

  HMENU m_menu = nullptr;
  HMENU m_file = nullptr;
  HMENU m_recent = nullptr;
};

TEST_F(TranslateMenus, WalksSubmenusAndKeepsTheAccelerator) {
  TheTextTranslator.SetCallback(Bracket);
  TranslateMenuTree(m_menu, true);
  EXPECT_EQ(Text(m_menu, 0), "[&File]");
  EXPECT_EQ(Text(m_file, 0), "[&Open\tCtrl+O]");
  EXPECT_EQ(Text(m_file, 2), "[Recent]");
  EXPECT_EQ(Text(m_recent, 0), "[a.Progression]");
  EXPECT_EQ(GetMenuItemID(m_file, 0), 101u);
  EXPECT_EQ(GetMenuState(m_file, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  // The TAB goes to the host as a backslash and a t, and is turned back into a TAB in the answer.
  // The order shows that a popup's items follow directly after the popup's own text.
  const std::vector<std::string> asked = {"&File", "&Open\\tCtrl+O", "Recent", "a.Progression"};
  EXPECT_EQ(g_asked, asked) << "the host never sees a TAB, nor the separator";
}

TEST_F(TranslateMenus, WithoutRecursionOnlyTheTopLevel) {
  TheTextTranslator.SetCallback(Bracket);
  TranslateMenuTree(m_menu, false);
  EXPECT_EQ(Text(m_menu, 0), "[&File]");
  EXPECT_EQ(Text(m_file, 0), "&Open\tCtrl+O");
}

TEST_F(TranslateMenus, NothingHappensWithoutTranslation) {
  TranslateMenuTree(m_menu, true);
  TranslateMenuTree(nullptr, true);
  EXPECT_EQ(Text(m_file, 0), "&Open\tCtrl+O");
}

TEST_F(TranslateMenus, LongTranslationsAreCutAndEmptyOnesStayEmpty) {
  TheTextTranslator.SetCallback(Bracket);
  g_padding = 400;
  TranslateMenuTree(m_recent, false);
  // The kept text is one bracket and 254 letters, 255 characters in all, which with a terminator
  // fill 256 bytes. The original text and the closing bracket are cut off.
  EXPECT_EQ(Text(m_recent, 0), "[" + std::string(254, 'p'));
  TheTextTranslator.SetCallback(WriteNothing);
  TranslateMenuTree(m_file, false);
  EXPECT_EQ(Text(m_file, 0), "");
}

TEST_F(TranslateMenus, DeleteAllMenuItems) {
  DeleteAllMenuItems(nullptr);
  DeleteAllMenuItems(m_file);
  EXPECT_EQ(GetMenuItemCount(m_file), 0);
  // Only the popup's items go; the popup itself stays attached to the bar.
  EXPECT_EQ(GetMenuItemCount(m_menu), 1);
}

}  // namespace
