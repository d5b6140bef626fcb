#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "tests/install/InstallFixture.h"
#include "tests/support/TestFolder.h"

// The packed editor page in a real browser engine: its parts read back out of the archive and
// loaded, the user's edits made with the engine's own editing commands in the page's world,
// the client's reads and writes made from the application world as the web view layer does.
namespace {

class EditorPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The archive's parts, read back by the same check the archive test runs.
    QStringList args{QStringLiteral(VELTRO_CHECK_MHTML), QStringLiteral(VELTRO_EDITOR_PAGE),
                     QStringLiteral(VELTRO_EDITOR_SOURCES)};
    args += QStringLiteral(VELTRO_EDITOR_PARTS).split(u';');
    args << QStringLiteral("--extract") << folder.file(QStringLiteral("page"));
    QProcess unpack;
    unpack.start(QStringLiteral(VELTRO_PYTHON), args);
    ASSERT_TRUE(unpack.waitForFinished(30000));
    ASSERT_EQ(unpack.exitCode(), 0) << unpack.readAllStandardError().toStdString();

    page = std::make_unique<QWebEnginePage>();
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(page.get(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
      loaded = ok;
      loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    page->load(QUrl::fromLocalFile(folder.file(QStringLiteral("page/ubb.html"))));
    loop.exec();
    ASSERT_TRUE(loaded);
  }

  // Runs script in a world and returns its result as text ("(none)" when it gave nothing).
  QString run(const QString& script, quint32 world) {
    QEventLoop loop;
    QString result = QStringLiteral("(none)");
    page->runJavaScript(script, world, [&](const QVariant& value) {
      if (value.isValid()) result = value.toString();
      loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
  }
  // What the user does, in the page's own world.
  QString user(const QString& script) { return run(script, QWebEngineScript::MainWorld); }
  // What the client does through the web view layer.
  QString client(const QString& script) { return run(script, QWebEngineScript::ApplicationWorld); }

  QString value() { return client(QStringLiteral("document.getElementById('posteditor_textarea').value")); }
  QString visualMarkup() { return client(QStringLiteral("document.getElementById('posteditor_visual').innerHTML")); }
  QString mode() { return client(QStringLiteral("document.getElementById('posteditor').getAttribute('data-mode')")); }
  void clickCodeMode() { client(QStringLiteral("document.getElementById('bbcodemode').click()")); }

  TestFolder folder;
  std::unique_ptr<QWebEnginePage> page;
};

TEST_F(EditorPageTest, VisualEditsReachTheTextAreaAsUbb) {
  EXPECT_EQ(mode(), QStringLiteral("visual"));
  user(
      QStringLiteral("var v = document.getElementById('posteditor_visual'); v.focus();"
                     "document.execCommand('insertText', false, '七里香');"
                     "document.execCommand('selectAll'); document.execCommand('bold');"
                     "window.getSelection().collapseToEnd(); document.execCommand('insertParagraph');"
                     "document.execCommand('bold'); document.execCommand('insertText', false, '2004');"));
  // The client clicks the code button and reads the text area's value, as the submission does.
  clickCodeMode();
  EXPECT_EQ(mode(), QStringLiteral("code"));
  EXPECT_EQ(value(), QStringLiteral("[b]七里香[/b]\n2004"));
  // Clicking it again keeps the code: the client may click it any number of times.
  clickCodeMode();
  EXPECT_EQ(mode(), QStringLiteral("code"));
  EXPECT_EQ(value(), QStringLiteral("[b]七里香[/b]\n2004"));
}

TEST_F(EditorPageTest, TheClientsWritesToTheTextAreaAreTakenInWhateverTheUserTyped) {
  // The description helper writes innerText while the visual area is shown.
  client(QStringLiteral("document.getElementById('posteditor_textarea').innerText = '[i]斜[/i] [color=red]r[/color]'"));
  EXPECT_EQ(value(), QStringLiteral("[i]斜[/i] [color=red]r[/color]"));
  EXPECT_EQ(visualMarkup(), QStringLiteral("<i>斜</i> <font color=\"red\">r</font>"));

  // The user types in the code area (its value is now the user's), then the client clears it
  // the way the file pick does: the code button, then empty markup.
  clickCodeMode();
  user(
      QStringLiteral("var t = document.getElementById('posteditor_textarea'); t.focus();"
                     "t.setSelectionRange(t.value.length, t.value.length);"
                     "document.execCommand('insertText', false, ' typed');"));
  EXPECT_EQ(value(), QStringLiteral("[i]斜[/i] [color=red]r[/color] typed"));
  client(QStringLiteral("document.getElementById('posteditor_textarea').innerHTML = ''"));
  EXPECT_EQ(value(), QString());

  // A write just before the click is not lost by the switch.
  client(
      QStringLiteral("document.getElementById('wysiwygmode').click();"
                     "var t = document.getElementById('posteditor_textarea'); t.innerText = '[u]u[/u]';"
                     "document.getElementById('bbcodemode').click();"));
  EXPECT_EQ(value(), QStringLiteral("[u]u[/u]"));
}

TEST_F(EditorPageTest, ToolbarWrapsTheSelectionInTheCodeArea) {
  clickCodeMode();
  user(
      QStringLiteral("var t = document.getElementById('posteditor_textarea'); t.focus();"
                     "document.execCommand('insertText', false, '站点 粗');"
                     "t.setSelectionRange(3, 4); document.querySelector('[data-command=bold]').click();"));
  EXPECT_EQ(value(), QStringLiteral("站点 [b]粗[/b]"));

  // A link: an unsafe address is refused in the popover, a good one is used.
  user(
      QStringLiteral("var t = document.getElementById('posteditor_textarea'); t.setSelectionRange(0, 2);"
                     "document.querySelector('[data-command=link]').click();"
                     "document.getElementById('popover_input').value = 'javascript:alert(1)';"
                     "document.getElementById('popover_ok').click();"));
  EXPECT_EQ(user(QStringLiteral("document.getElementById('popover').hidden")), QStringLiteral("false"));
  EXPECT_NE(user(QStringLiteral("document.getElementById('popover_error').textContent")), QString());
  EXPECT_EQ(value(), QStringLiteral("站点 [b]粗[/b]"));
  user(
      QStringLiteral("document.getElementById('popover_input').value = 'http://www.veltro.example/';"
                     "document.getElementById('popover_ok').click();"));
  EXPECT_EQ(value(), QStringLiteral("[url=http://www.veltro.example/]站点[/url] [b]粗[/b]"));

  // A colour from the palette, then a list from two lines.
  user(QStringLiteral(
      "var t = document.getElementById('posteditor_textarea'); t.setSelectionRange(t.value.length, t.value.length);"
      "document.execCommand('insertText', false, '\\n一\\n二');"
      "t.setSelectionRange(t.value.length - 3, t.value.length);"
      "document.querySelector('[data-command=list]').click();"));
  EXPECT_EQ(value(),
            QStringLiteral("[url=http://www.veltro.example/]站点[/url] [b]粗[/b]\n[list]\n[*]一\n[*]二\n[/list]\n"));
  user(
      QStringLiteral("var t = document.getElementById('posteditor_textarea'); t.setSelectionRange(0, 0);"
                     "document.execCommand('insertText', false, '色'); t.setSelectionRange(0, 1);"
                     "document.querySelector('[data-command=color]').click();"
                     "document.querySelector('.color[data-color=\"#1478a0\"]').click();"));
  EXPECT_TRUE(value().startsWith(QStringLiteral("[color=#1478a0]色[/color][url="))) << value().toStdString();

  // Back in the visual area the same description shows formatted.
  client(QStringLiteral("document.getElementById('wysiwygmode').click()"));
  EXPECT_EQ(visualMarkup(),
            QStringLiteral("<font color=\"#1478a0\">色</font><a href=\"http://www.veltro.example/\">站点</a> "
                           "<b>粗</b><ul><li>一</li><li>二</li></ul>"));
}

}  // namespace
