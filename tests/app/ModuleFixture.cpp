/*
 * Opens one host session for a whole suite, puts the translation state back before each test and
 * closes the session after the last one.
 */
#include "ModuleFixture.h"

std::unique_ptr<host::HostSession> ModuleTest::session;

void ModuleTest::SetUpTestSuite() {
  session = std::make_unique<host::HostSession>();
  ASSERT_TRUE(session->Open(host::HostSettings())) << session->Error();
}

void ModuleTest::TearDownTestSuite() { session.reset(); }

void ModuleTest::SetUp() {
  ASSERT_TRUE(session && session->Api().GetType) << "the module did not load";
  host::UseTranslations(host::TranslationTable());
  Api().SetTranslateCallback(host::TranslateFromTable);
  host::ClearRecordedCalls();
}

void ModuleTest::TearDown() {
  // A test may have installed its own callback, so the table's is restored.
  if (session && session->Api().SetTranslateCallback) Api().SetTranslateCallback(host::TranslateFromTable);
}
