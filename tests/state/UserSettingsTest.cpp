/*
 * Checks that UserSettings stores text by section and key and gives it back unchanged. The fixture
 * moves the config folder into a TestFolder, so each test starts without stored settings and the
 * INI file can be looked for at a known path.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "client/state/UserSettings.h"
#include "tests/support/TestFolder.h"

namespace {

class UserSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { qputenv("XDG_CONFIG_HOME", folder.file(QStringLiteral("config")).toUtf8()); }
  TestFolder folder;
};

TEST_F(UserSettingsTest, MissingKeyGivesTheFallbackAndSavedTextComesBack) {
  // Nothing has been saved yet, so this must run before SaveSetting. The same call afterwards
  // returns "3", which shows that the stored text wins over the fallback.
  EXPECT_EQ(UserSettings::GetSetting(QStringLiteral("Main"), QStringLiteral("RunningCount"), QStringLiteral("0")),
            QStringLiteral("0"));
  ASSERT_TRUE(UserSettings::SaveSetting(QStringLiteral("Main"), QStringLiteral("RunningCount"), QStringLiteral("3")));
  EXPECT_EQ(UserSettings::GetSetting(QStringLiteral("Main"), QStringLiteral("RunningCount"), QStringLiteral("0")),
            QStringLiteral("3"));
  // Sections keep their keys apart, and the store is one INI file under the config folder.
  EXPECT_EQ(UserSettings::GetSetting(QStringLiteral("TypeSelect"), QStringLiteral("RunningCount")), QString());
  EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("config/VELTRO/settings.ini"))));
}

TEST_F(UserSettingsTest, TextWithSeparatorsAndChineseSurvives) {
  // A semicolon, an equals sign and a backslash can all have a meaning of their own in an INI
  // file, so they would be cut or changed if stored without escaping.
  const QString value = QStringLiteral("&H80000002; a=b/c\\d 中文");
  ASSERT_TRUE(UserSettings::SaveSetting(QStringLiteral("TypeSelect"), QStringLiteral("FONTCOLOR"), value));
  EXPECT_EQ(UserSettings::GetSetting(QStringLiteral("TypeSelect"), QStringLiteral("FONTCOLOR")), value);
}

}  // namespace
