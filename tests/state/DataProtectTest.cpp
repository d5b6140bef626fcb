/*
 * Checks that DataProtect turns text into a "dp1:" form and back, using a key file it makes under
 * the config folder. The fixture points XDG_CONFIG_HOME into its own TestFolder before each test
 * body runs, so the key paths built here and the ones DataProtect uses agree. The later tests look
 * at the key file itself: its size, its permissions, and what happens when its length is wrong.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "client/state/DataProtect.h"
#include "tests/support/TestFolder.h"

namespace {

class DataProtectTest : public ::testing::Test {
 protected:
  // This must run before the first DataProtect call of a test, since keyPath() follows this
  // variable.
  void SetUp() override { qputenv("XDG_CONFIG_HOME", folder.file(QStringLiteral("config")).toUtf8()); }
  static unsigned mode(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // The mask drops the file type bits, so a regular file's 0100600 compares equal to 0600. A
    // failed stat leaves st zeroed and gives 0, which matches no expected mode.
    return st.st_mode & 0777;
  }
  TestFolder folder;
};

TEST_F(DataProtectTest, RoundTripWithAFreshNonceEachTime) {
  for (const QString& text :
       {QString(), QStringLiteral("4bf2d8728120d052"), QStringLiteral("锁定密码 with spaces|$:")}) {
    const auto sealed = DataProtect::protect(text);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_TRUE(sealed->startsWith(QStringLiteral("dp1:")));
    EXPECT_TRUE(DataProtect::isProtected(*sealed));
    // Every string contains the empty string, so the empty case has to be left out here.
    if (!text.isEmpty()) { EXPECT_FALSE(sealed->contains(text)); }
    EXPECT_EQ(DataProtect::unprotect(*sealed), std::optional<QString>(text));
    // Equal texts must not give equal sealed forms, or a reader of the file could tell that two
    // stored values match.
    EXPECT_NE(DataProtect::protect(text), sealed);
  }
}

TEST_F(DataProtectTest, PlainTextPassesAndDamagedFormsFail) {
  EXPECT_EQ(DataProtect::unprotect(QStringLiteral("plain")), std::optional<QString>(QStringLiteral("plain")));
  EXPECT_EQ(DataProtect::unprotect(QString()), std::optional<QString>(QString()));
  // The prefix is matched with its case, so "DP1:x" counts as plain text.
  EXPECT_FALSE(DataProtect::isProtected(QStringLiteral("DP1:x")));
  QString sealed = *DataProtect::protect(QStringLiteral("secret"));
  // The damaged forms are a bare prefix, a body of characters that do not decode, a cut tail and
  // one changed character. Index 10 is the seventh character after the four of "dp1:". Swapping A
  // for B, or anything else for A, makes sure that it really changes.
  for (const QString& bad :
       {QStringLiteral("dp1:"), QStringLiteral("dp1:***"), sealed.left(sealed.size() - 4),
        sealed.left(10) + (sealed[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A')) + sealed.mid(11)}) {
    EXPECT_EQ(DataProtect::unprotect(bad), std::nullopt) << bad.toStdString();
  }
}

TEST_F(DataProtectTest, TheKeyIsPrivateAndKept) {
  const auto sealed = DataProtect::protect(QStringLiteral("x"));
  ASSERT_TRUE(sealed.has_value());
  const QString key = folder.file(QStringLiteral("config/VELTRO/protect.key"));
  EXPECT_EQ(DataProtect::keyPath(), key);
  EXPECT_EQ(QFileInfo(key).size(), 32);
  EXPECT_EQ(mode(key), 0600u);
  EXPECT_EQ(mode(folder.file(QStringLiteral("config/VELTRO"))), 0700u);
  // The bytes are read between two protect() calls: the second must reuse the key, because a new
  // one would make earlier sealed text unreadable.
  const QByteArray bytes = folder.read(QStringLiteral("config/VELTRO/protect.key"));
  EXPECT_EQ(DataProtect::protect(QStringLiteral("y")).has_value(), true);
  EXPECT_EQ(folder.read(QStringLiteral("config/VELTRO/protect.key")), bytes);
}

TEST_F(DataProtectTest, ADamagedKeyIsMovedAsideAndReplaced) {
  // Damaged in place: too short, and too long.
  for (const QByteArray& damage : {QByteArray("short"), QByteArray(33, 'k')}) {
    SCOPED_TRACE(damage.size());
    // Each length gets its own config folder, config-5 and config-33, so exactly one moved file is
    // expected in each.
    const QString config = QStringLiteral("config-%1").arg(damage.size());
    qputenv("XDG_CONFIG_HOME", folder.file(config).toUtf8());
    folder.write(config + QStringLiteral("/VELTRO/protect.key"), damage);
    const auto sealed = DataProtect::protect(QStringLiteral("x"));
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(DataProtect::unprotect(*sealed), std::optional<QString>(QStringLiteral("x")));
    EXPECT_EQ(QFileInfo(DataProtect::keyPath()).size(), 32);
    EXPECT_EQ(mode(DataProtect::keyPath()), 0600u);
    // The damaged file is kept for the user, under a name of its own.
    const QStringList aside = QDir(folder.file(config + QStringLiteral("/VELTRO")))
                                  .entryList({QStringLiteral("protect.key.broken-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(folder.read(config + QStringLiteral("/VELTRO/") + aside.first()), damage);
  }
}

}  // namespace
