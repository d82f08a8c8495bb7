// Texts the host hands over are read only as far as they may reach.
#include <gtest/gtest.h>

#include "app/HostText.h"

#include <vector>

TEST(HostText, UnterminatedHostTextStopsAtTheBound) {
  std::vector<char> text(kMaxHostTextLength + 64, 'a');
  EXPECT_EQ(static_cast<size_t>(ReadHostText(text.data()).GetLength()), kMaxHostTextLength);
  EXPECT_EQ(ReadHostText(nullptr), "");
  EXPECT_EQ(ReadHostText("C:\\Program Files\\Host"), "C:\\Program Files\\Host");
}

TEST(HostText, NullTextIsTheEmptyText) {
  char buf[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(CopyTextToHost(nullptr, buf, sizeof buf), 1u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], '#');
}
