#include <gtest/gtest.h>

#include "client/state/Variable.h"
#include "tests/support/TestFolder.h"

namespace {


// Secrets that overlap in a message, or one inside another (a typed password inside its own
// digest, say), must not leave any part of either in the log.
TEST(LogSecrets, OverlappingAndNestedSecretsAreHiddenWhole) {
  TestFolder folder;
  const QString digest = QStringLiteral("9c1e7a4d3b2f8e60");
  const QString inside = digest.mid(4, 5);             // "7a4d3"
  const QString left = QStringLiteral("qrstuvwx");
  const QString right = QStringLiteral("uvwxyzAB");     // shares "uvwx" with left
  for (const QString& s : {digest, inside, left, right}) Variable::registerSecret(s);

  Variable::WriteLog(QStringLiteral("{Test.mask()} a=") + digest + QStringLiteral(" b=qrstuvwxyzAB c=") + inside +
                     QStringLiteral(" end"));
  const QString log = folder.logText();
  ASSERT_TRUE(log.contains(QStringLiteral("{Test.mask()} a=****** b=****** c=****** end"))) << log.toStdString();
  for (const QString& piece : {digest.left(4), digest.right(7), QStringLiteral("qrst"), QStringLiteral("yzAB")}) {
    EXPECT_FALSE(log.contains(piece)) << piece.toStdString();
  }
}

}  // namespace
