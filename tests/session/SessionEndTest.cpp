#include <gtest/gtest.h>

#include "client/session/LoginSequence.h"
#include "client/session/ProcessState.h"
#include "client/session/SessionEnd.h"
#include "tests/support/SessionFixture.h"

namespace {

class SessionEndTest : public SessionTest {
 protected:
  void logIn() {
    LoginSequence sequence;
    sequence.setLevelWait(LoginSequence::kLevelTries, 20);
    ASSERT_EQ(sequence.run({user, password, false, PasswordKind::Typed}).outcome, LoginOutcome::LoggedIn);
    // The login filled the account the upload runner sends with.
    ASSERT_FALSE(uploadAccount().ServerIP.isEmpty());
    ASSERT_FALSE(uploadAccount().PassWord.isEmpty());
  }
  static void expectNoSession() {
    EXPECT_TRUE(Variable::CurUser.LoginName.isEmpty());
    EXPECT_TRUE(Variable::CurUser.PassMD5.isEmpty());
    EXPECT_TRUE(uploadAccount().ServerIP.isEmpty());
    EXPECT_EQ(uploadAccount().ServerPort, 0);
    EXPECT_TRUE(uploadAccount().User.isEmpty());
    EXPECT_TRUE(uploadAccount().PassWord.isEmpty());
  }
};

// The FTP password must not outlive the session it came with: logout and closing (logged in or
// not) clear it with the session record.
TEST_F(SessionEndTest, LogoutAndClosingClearTheFtpAccount) {
  const std::pair<const char*, void (*)()> ends[] = {
      {"logout", [] { SessionEnd::logout(); }},
      {"closing while logged in", [] { SessionEnd::closing(true); }},
      {"closing marked logged out", [] { SessionEnd::closing(false); }},
  };
  for (const auto& [name, end] : ends) {
    SCOPED_TRACE(name);
    logIn();
    end();
    expectNoSession();
    EXPECT_EQ(Variable::pMode, 1);  // survives, as the password box still holds the digest
  }
}

}  // namespace
