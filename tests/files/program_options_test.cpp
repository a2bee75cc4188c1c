// The options file: what a written file reads as, and that a save keeps the
// keys of a later version.
#include "files/program_options.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace valo::files {
namespace {

void writeFile(const QString& path, const char* text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ProgramOptions, ReadsWhatTheFileSays) {
  struct Case {
    const char* text;  // nullptr: no file
    ProgramOptions expected;
  };
  const Case cases[] = {
      {nullptr, {false, false}},
      {"", {false, false}},
      {"[options]\nhistory-dedup=true\nwide-reading=false\n", {true, false}},
      {"[options]\r\nhistory-dedup=0\r\nwide-reading=1\r\n", {false, true}},
      {"[options]\nhistory-dedup=yes\nwide-reading=TRUE\n", {false, true}},
      // Keys outside their section are another option's.
      {"history-dedup=true\n", {false, false}},
      {"\xff\xfe garbage \x00\x01", {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("valofaxoptions.ini"));
    if (c.text) writeFile(path, c.text);
    EXPECT_EQ(loadProgramOptions(path), c.expected);
  }
}

TEST(ProgramOptions, SaveRoundTripsAndKeepsUnknownKeys) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("valofaxoptions.ini"));
  writeFile(path, "[options]\nhistory-dedup=false\nlater-option=7\n[other]\nname=\xe4\xbd\xa0\n");
  saveProgramOptions(path, {true, true});
  EXPECT_EQ(loadProgramOptions(path), (ProgramOptions{true, true}));
  const QByteArray text = readFile(path);
  EXPECT_TRUE(text.contains("later-option=7")) << text.constData();
  EXPECT_TRUE(text.contains("name=\xe4\xbd\xa0")) << text.constData();
}

// A team's connection is kept as written, never with a password; a file
// without team keys stays without them.
TEST(ProgramOptions, TheTeamConnectionKeepsNoPassword) {
  struct Case {
    const char* connection;
    bool refused;
  };
  const Case cases[] = {
      {"", false},
      {"host=192.168.1.20 dbname=valofax user=valofax", false},
      {"service=team", false},
      {"postgresql://valofax@192.168.1.20/valofax", false},
      {"host=192.168.1.20 password=secret", true},
      {"host=h PassWord = secret", true},
      {"postgresql://valofax:secret@192.168.1.20/valofax", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connection);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("valofaxoptions.ini"));
    ProgramOptions options;
    options.teamConnection = QString::fromUtf8(c.connection);
    options.machineName = c.refused ? QString() : QStringLiteral("shop2");
    if (c.refused) {
      EXPECT_THROW(saveProgramOptions(path, options), std::exception);
      EXPECT_FALSE(QFile::exists(path));
      continue;
    }
    saveProgramOptions(path, options);
    EXPECT_EQ(loadProgramOptions(path), options);
    EXPECT_EQ(readFile(path).contains("team-connection"), !options.teamConnection.isEmpty());
  }
}

TEST(ProgramOptions, AFailedSaveIsReported) {
  // A folder that is a file fails for every user, root too.
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("folder")), "");
  EXPECT_THROW(saveProgramOptions(dir.filePath(QStringLiteral("folder/valofaxoptions.ini")), {true, false}),
               std::exception);
}

}  // namespace
}  // namespace valo::files
