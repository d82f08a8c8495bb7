// Tests of the module as the host sees it: one host session per test suite,
// with the host's callbacks and an empty translation table.
#pragma once

#include <gtest/gtest.h>

#include "host/HostCallbacks.h"
#include "host/HostSession.h"

#include <memory>
#include <string>

class ModuleTest : public testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static const host::QvdllExports& Api() { return session->Api(); }
  static std::string Text(host::StringGetter getter) { return host::HostSession::ReadString(getter); }
  static std::string ErrorMessage() { return session->ErrorMessage(); }

  static std::unique_ptr<host::HostSession> session;
};
