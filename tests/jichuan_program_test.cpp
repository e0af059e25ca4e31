// The program as started by the user: no command line is read, and the exit
// status is 0 even when no window can open.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "tests/app_test_support.h"

namespace {

const QByteArray kNoDisplaySentence = "jichuan: there is no display to open the window on.";

// An X display name that no server on this machine answers to.
QString UnservedXDisplay() {
  for (int number = 97; number < 1000; ++number) {
    const QString n = QString::number(number);
    if (!QFile::exists("/tmp/.X11-unix/X" + n) && !QFile::exists("/tmp/.X" + n + "-lock"))
      return ":" + n;
  }
  return ":999";
}

}  // namespace

class JichuanProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void WithoutADisplayItSaysSoAndEndsWithZero_data() {
    QTest::addColumn<QStringList>("settings");  // NAME=VALUE; the display variables start unset
    QTest::newRow("no display variable at all") << QStringList{};
    QTest::newRow("DISPLAY naming no X server") << QStringList{"DISPLAY=" + UnservedXDisplay()};
    QTest::newRow("X platform asked for by name, DISPLAY naming no X server")
        << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=" + UnservedXDisplay()};
    QTest::newRow("Wayland asked for, no Wayland to be had")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=no-such-wayland-socket"};
    QTest::newRow("a platform that does not exist")
        << QStringList{"QT_QPA_PLATFORM=no-such-platform"};
  }
  void WithoutADisplayItSaysSoAndEndsWithZero() {
    QFETCH(QStringList, settings);
    QTemporaryDir runtime_dir;  // an empty XDG_RUNTIME_DIR: no compositor socket in it
    QVERIFY(runtime_dir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
      environment.remove(name);
    environment.insert("XDG_RUNTIME_DIR", runtime_dir.path());
    for (const QString& setting : settings)
      environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(runtime_dir.path());  // where a core file would land
    program.start(QStringLiteral(JICHUAN_PROGRAM), {});
    QVERIFY(program.waitForFinished(30'000));
    const QByteArray error_output = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // an abort is a crash
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(error_output, kNoDisplaySentence + "\n");  // the one sentence, nothing else
  }

  void CommandLineArgumentsChangeNothing() {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    // Were these read, the toolkit would look for a platform that does not
    // exist and give up at once.
    program.start(QStringLiteral(JICHUAN_PROGRAM),
                  {QStringLiteral("-platform"), QStringLiteral("no-such-platform")});
    QVERIFY(program.waitForStarted(30'000));
    QVERIFY2(!program.waitForFinished(2'000), program.readAllStandardError().constData());
    program.kill();
    program.waitForFinished(30'000);
  }
};

JICHUAN_APP_TEST_MAIN(JichuanProgramTest)
#include "jichuan_program_test.moc"
