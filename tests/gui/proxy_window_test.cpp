// The proxy list from the tray menu: its window shows the lines it will not
// use with their reasons, a changed list is saved readable by its owner
// only, and an unchanged one leaves the file exactly as it was.
#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <sys/stat.h>

#include "files/data_folder.h"
#include "gui_env.h"
#include "ui/proxies/proxy_window.h"

using namespace valo;
using namespace valo::testing;

namespace {

class ProxyList : public GuiTest {
 protected:
  // Opens the window from the tray menu, types `text` unless null, and
  // presses OK; returns the window's list of unused lines.
  QString editAndConfirm(const char* text) {
    QString bad;
    whileModal([&](QWidget* modal) {
      auto* window = qobject_cast<ui::ProxyWindow*>(modal);
      ASSERT_NE(window, nullptr);
      if (text != nullptr) window->Memo1->setPlainText(QString::fromUtf8(text));
      bad = window->badLinesText();
      window->Button1->click();
    });
    form().N27->trigger();
    return bad;
  }
  QByteArray file() {
    QFile f(dataPath(files::kProxiesFileName));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }
  unsigned mode() {
    struct stat st {};
    ::stat(QFile::encodeName(dataPath(files::kProxiesFileName)).constData(), &st);
    return st.st_mode & 0777;
  }
};

}  // namespace

TEST_F(ProxyList, SavedOwnerOnlyWithBadLinesShownAndAnUnchangedListLeftAlone) {
  start();
  EXPECT_EQ(editAndConfirm("http://u:secret@10.0.0.1:3128\nsocks5://10.0.0.2\n"),
            QStringLiteral("第 2 行 socks5://10.0.0.2：缺少端口"));
  EXPECT_EQ(file(), QByteArray("http://u:secret@10.0.0.1:3128\nsocks5://10.0.0.2\n"));
  EXPECT_EQ(mode(), 0600u);

  // Written by an editor: CR LF line ends and the editor's mode.
  QFile f(dataPath(files::kProxiesFileName));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("http://a:1\r\nhttp://b:2\r\n");
  f.close();
  ASSERT_EQ(::chmod(QFile::encodeName(f.fileName()).constData(), 0644), 0);
  EXPECT_EQ(editAndConfirm(nullptr), QString());
  EXPECT_EQ(file(), QByteArray("http://a:1\r\nhttp://b:2\r\n"));
  EXPECT_EQ(mode(), 0600u);  // narrowed as it was read
}
