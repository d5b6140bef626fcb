/*
 * Checks two startup decisions against tables of inputs: whether a folder counts as temporary, and
 * whether the command line asks for a reinstall.
 */
#include <gtest/gtest.h>

#include "client/startup/StartupRules.h"

namespace {

TEST(StartupRulesTest, TemporaryFoldersAreAnyPathHoldingTempOrTmp) {
  // The match ignores case and needs four letters in a row: "items" stops at "tem", and the space
  // in "te mp" breaks the run.
  const struct {
    const char* folder;
    bool temporary;
  } cases[] = {
      {"/srv/Attempts/veltro", true},  // "temp" inside a word counts
      {"/home/u/TEMP/veltro", true},  {"/home/u/Downloads/veltro.tmp", true}, {"/tmpfiles/veltro", true},
      {"/home/u/TeMpLaTeS", true},    {"/home/u/items/veltro", false},        {"/home/u/te mp/t-m-p", false},
      {"/opt/VELTRO", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StartupRules::isTemporaryFolder(QString::fromLatin1(c.folder)), c.temporary) << c.folder;
  }
}

TEST(StartupRulesTest, OnlyTheWholeCommandLineReinstallInAnyCaseCounts) {
  // The list must hold exactly one argument. Even an empty second one makes it two and fails, and
  // "reinstall x" as a single argument is a different word.
  const struct {
    QStringList commandLine;
    bool reinstall;
  } cases[] = {
      {{}, false},
      {{QStringLiteral("reinstall")}, true},
      {{QStringLiteral("REINSTALL")}, true},
      {{QStringLiteral("ReInstall")}, true},
      {{QStringLiteral("reinstall"), QStringLiteral("x")}, false},
      {{QStringLiteral("reinstall x")}, false},
      {{QStringLiteral("x"), QStringLiteral("reinstall")}, false},
      {{QStringLiteral("reinstal")}, false},
      {{QStringLiteral("reinstall"), QString()}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StartupRules::isReinstall(c.commandLine), c.reinstall) << c.commandLine.join(u'|').toStdString();
  }
}

}  // namespace
