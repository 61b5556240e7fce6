// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/customerlistmodel.h"
#include "customers/mainwindow.h"
#include "data/appconfig.h"
#include "data/clock.h"
#include "data/customerstore.h"
#include "data/schema.h"
#include "messagerecorder.h"
#include "pgserver.h"
#include "signin.h"
#include "startup/instancelock.h"
#include "startup/splashwindow.h"
#include "startup/startup.h"
#include "testdatabase.h"
#include "typing.h"
#include "waiting.h"
#include "widgets/lumbutton/lumbutton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zelvora;

namespace {

// Start-up on a program folder that holds the given file as veresiye.dll (or nothing).
struct BrokenFolder
{
    // The temporary folder is removed when the struct is destroyed; the destructor body runs
    // before this member is destroyed, so the program folder is cleared before the folder itself
    // disappears.
    QTemporaryDir dir;
    // A null content writes no file at all. A pointer to empty bytes writes a zero-length file,
    // and a non-empty sql then builds a real database in it. For example, the "no table surum"
    // case ends with a valid file that holds only musteriler.
    explicit BrokenFolder(const QByteArray* content, const QString& sql = {})
    {
        // This is set before anything is written, so the Startup made later in the same case looks
        // in this folder and not beside the program.
        AppConfig::setProgramFolder(dir.path());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("veresiye.dll"));
        if (content) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(*content);
        }
        // The sql runs on the same path after the raw bytes are written. The database handle is
        // scoped to this block.
        if (!sql.isEmpty()) {
            auto db = Database::open(path);
            db->exec(sql);
        }
    }
    // Clearing the program folder keeps later tests from resolving paths inside a folder that has
    // just been removed.
    ~BrokenFolder() { AppConfig::setProgramFolder({}); }
};

// This walks every top-level widget, hidden ones included, and is true if even one is visible. The
// failure tests use it to show that no splash, main window or sign-in window is left on screen.
bool anyTopLevelVisible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

} // namespace

// Each case gets a fresh folder and a fresh Startup. The expected message is matched as a
// substring of SQLite's own error text, so whatever wording the program adds around it does not
// matter.
TEST(StartupFailure, UnreadableDatabaseShowsTheEnginesMessageAndEnds)
{
    // This is plain text rather than a file that begins with the SQLite header, so the engine
    // refuses it as not a database.
    const QByteArray notADatabase("Bu bir veritabanı değil, sadece metin. Bu bir veritabanı değil, sadece metin.....");
    const QByteArray empty;
    struct Case
    {
        const char* what;
        const QByteArray* content;
        QString sql;
        QString message;
    };
    // The cases are: no file, so the engine cannot open it; text in place of a database; and a
    // valid database that lacks the surum table.
    const Case cases[] = {
        {"missing", nullptr, {}, QStringLiteral("unable to open database file")},
        {"not a database", &notADatabase, {}, QStringLiteral("file is not a database")},
        {"no table surum", &empty, QStringLiteral("CREATE TABLE musteriler (id INTEGER)"),
         QStringLiteral("no such table: surum")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is declared before the recorder and the Startup, so it is destroyed after
        // them. The program folder therefore stays set for as long as Startup exists.
        BrokenFolder folder(c.content, c.sql);
        test::MessageRecorder messages;
        Startup startup;
        EXPECT_FALSE(startup.start());
        EXPECT_NE(startup.exitCode(), 0);
        // An ASSERT here returns from the whole test, so the cases after a failing one are not
        // run.
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_TRUE(messages.last().text.contains(c.message)) << messages.last().text.toStdString();
        EXPECT_EQ(messages.last().icon, MessageBox::Icon::Stop);
        EXPECT_FALSE(anyTopLevelVisible());
        EXPECT_EQ(startup.database(), nullptr);
    }
}

TEST(StartupSequence, SplashThenMainWindowWithTheList)
{
    // The version given here is the text the splash is expected to show later.
    test::TestDatabase t(QStringLiteral("2.1.0"));
    t.addCustomer(QStringLiteral("1"), QStringLiteral("Ayşe"));
    // Without a row in User the sign-in list would have no ADMIN to pick.
    t.db().exec(QStringLiteral("INSERT INTO \"User\" (Username, Password) VALUES ('ADMIN', '1234')"));
    // The test's connection is closed so that Startup opens the file on its own.
    t.close();
    Startup startup;
    ASSERT_TRUE(startup.start());
    ASSERT_NE(startup.splash(), nullptr);
    EXPECT_TRUE(startup.splash()->isVisible());
    EXPECT_EQ(startup.splash()->versionText(), QStringLiteral("2.1.0"));
    // The main window does not exist yet; it appears only once the splash has been dismissed.
    EXPECT_EQ(startup.mainWindow(), nullptr);
    // The sign-in window is modal over the main window; look at the main window from inside it, then sign in.
    bool mainWindowShownUnderSignIn = false;
    int listed = -1;
    // A zero timer fires at the first pass of an event loop. Here that is the modal sign-in's own
    // loop, started by the Escape below, so the lambda runs while sign-in is open. An ASSERT
    // inside the lambda leaves only the lambda.
    QTimer::singleShot(0, [&] {
        QWidget* login = QApplication::activeModalWidget();
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(login->objectName(), QStringLiteral("frmLogin"));
        // These values are captured at that moment, because once sign-in closes they can no longer
        // show what was under it.
        mainWindowShownUnderSignIn = startup.mainWindow() && startup.mainWindow()->isVisible();
        listed = startup.mainWindow() ? startup.mainWindow()->model()->rowCount() : -1;
        auto* names = login->findChild<QComboBox*>(QStringLiteral("nameList"));
        names->setCurrentIndex(names->findText(QStringLiteral("ADMIN")));
        test::typeText(login->findChild<QLineEdit*>(QStringLiteral("passwordBox")), QStringLiteral("1234"));
        login->findChild<LumButton*>(QStringLiteral("signInButton"))->click();
    });
    // The recorder is made after the timer is queued but before the Escape, so the only message it
    // should catch is the sign-in greeting.
    test::MessageRecorder messages;
    // keyClick returns only after the nested modal loop has ended, so by the next line the lambda
    // has run and the sign-in is done.
    QTest::keyClick(startup.splash(), Qt::Key_Escape);
    EXPECT_TRUE(mainWindowShownUnderSignIn);
    EXPECT_EQ(listed, 1);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("Giriş Başarılı ADMIN"));
    ASSERT_NE(startup.mainWindow(), nullptr);
    EXPECT_TRUE(startup.mainWindow()->isVisible());
    // The keyboard reaches the main window once the sign-in has closed.
    ZV_WAIT_UNTIL(QApplication::activeWindow() == startup.mainWindow());
    // Startup is expected to drop its splash pointer once the splash has closed.
    ZV_WAIT_UNTIL(startup.splash() == nullptr);
}

// Only the hidden files named ".veresiye.dll.", then six characters, then ".tmp", with or without
// a -journal or -wal suffix, are expected to be removed. Near misses must stay.
TEST(StartupSequence, TemporaryCopiesOfAKilledRestoreAreRemoved)
{
    test::TestDatabase t;
    t.close();
    const QDir folder(t.folder());
    const QStringList leftovers {QStringLiteral(".veresiye.dll.a1B2c3.tmp"),
                                 QStringLiteral(".veresiye.dll.Zz09xy.tmp-journal"),
                                 QStringLiteral(".veresiye.dll.Zz09xy.tmp-wal")};
    const QStringList others {QStringLiteral(".veresiye.dll.kalsin"), QStringLiteral("not.tmp"),
                              QStringLiteral("veresiye.dll")};
    // The database file itself is skipped, because TestDatabase has already made it and opening it
    // write-only would empty it.
    for (const QString& name : leftovers + others) {
        if (name != QLatin1String("veresiye.dll")) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    // The recorder catches any message the start-up would show, so no dialog can block the test.
    test::MessageRecorder messages;
    Startup startup;
    ASSERT_TRUE(startup.start());
    // QDir::Hidden is needed because the leftovers begin with a dot. Sorting by name gives a fixed
    // order for the comparison, with dot names first.
    QStringList left = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The lock file is made by Startup itself, so it is taken out before the remaining files are
    // compared.
    left.removeAll(QStringLiteral("veresiye.lock"));
    EXPECT_EQ(left,
              (QStringList {QStringLiteral(".veresiye.dll.kalsin"), QStringLiteral("not.tmp"),
                            QStringLiteral("veresiye.dll")}));
}

// Calling acquire twice on one object succeeds both times, while a second object on the same path
// is refused. Leaving the block destroys both objects before the stale-lock half of the test
// begins.
TEST(SingleInstance, SecondLockFailsAndAStaleLockIsTakenOver)
{
    QTemporaryDir dir;
    const QString lockPath = QDir(dir.path()).filePath(QStringLiteral("veresiye.lock"));
    {
        InstanceLock first(lockPath);
        ASSERT_TRUE(first.acquire());
        EXPECT_TRUE(first.acquire());
        InstanceLock second(lockPath);
        EXPECT_FALSE(second.acquire());
    }
    // A lock left by a copy that no longer runs: pid that cannot exist on this host.
    QFile stale(lockPath);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The lock is written as three lines: a pid, the program name and this machine's host name.
    stale.write("2147483646\nzelvora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    InstanceLock third(lockPath);
    // The file still exists at this point, so acquire succeeds only by taking over the stale lock.
    EXPECT_TRUE(third.acquire());
}

TEST(SingleInstance, SecondCopyOfTheProgramEndsAtOnceAndShowsNothing)
{
    test::TestDatabase t;
    t.close();
    // The built program is copied next to the test database, and the lock is then expected in that
    // same folder.
    const QString exe = QDir(t.folder()).filePath(QStringLiteral("zelvora"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVORA_EXE), exe));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets both copies run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe, {});
    ASSERT_TRUE(first.waitForStarted());
    const QString lock = QDir(t.folder()).filePath(QStringLiteral("veresiye.lock"));
    // The test waits up to ten seconds for the lock file, so the second copy starts only after the
    // first holds the lock.
    ZV_WAIT_UNTIL_MS(QFile::exists(lock), 10000);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, {});
    // The second copy must end by itself within ten seconds, with a normal exit, status 0 and
    // nothing on standard output, while the first copy keeps running.
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);

    // The first copy never ends on its own, so it is killed and then waited for, so the process
    // does not outlive the test.
    first.kill();
    first.waitForFinished();
}

TEST(Language, QtsOwnTextsAreTurkish)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("t"),
                    QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No);
    // The ampersand is removed because Qt uses it to mark the mnemonic letter in a button text.
    auto text = [&](QMessageBox::StandardButton b) { return box.button(b)->text().remove(QLatin1Char('&')); };
    EXPECT_EQ(text(QMessageBox::Ok), QStringLiteral("Tamam"));
    EXPECT_EQ(text(QMessageBox::Yes), QStringLiteral("Evet"));
    EXPECT_EQ(text(QMessageBox::No), QStringLiteral("Hayır"));
    EXPECT_EQ(QLocale().language(), QLocale::Turkish);
}

TEST(StartupSequence, AFileOfTheFirstVersionGetsTheCurrentIndexesAndKeepsItsRows)
{
    // This lists the indexes and triggers by name. Rows with a null sql are left out, which drops
    // SQLite's automatic indexes, so only objects built by explicit SQL are compared.
    const auto objects = [](const Database& db) {
        QStringList names;
        Statement q = db.prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS NOT NULL "
                           "ORDER BY name"));
        Database::run(q);
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    QStringList current;
    {
        // The fresh database lives only in this block, so it is gone before the old-format
        // database is made.
        test::TestDatabase fresh;
        current = objects(fresh.db());
    }
    test::TestDatabase t;
    t.addCustomer(QStringLiteral("1"), QStringLiteral("Ayşe"), QStringLiteral("Alıcı"), 1500, QDate(2026, 12, 1));
    t.makeVersion1();
    // This guard shows that makeVersion1 really changed the schema, so the later equality proves
    // an upgrade happened.
    ASSERT_NE(objects(t.db()), current);
    t.close();

    Startup startup;
    // The spy is attached before start, so an upgradeEnded emitted at any point after start cannot
    // be missed.
    QSignalSpy upgraded(&startup, &Startup::upgradeEnded);
    ASSERT_TRUE(startup.start());
    // The splash is up and says what is happening; it does not close (nor open the main window) before the
    // upgrade has ended, however it is asked to.
    ASSERT_NE(startup.splash(), nullptr);
    EXPECT_TRUE(startup.splash()->isVisible());
    EXPECT_EQ(startup.splash()->statusText(), QStringLiteral("Veri tabanı güncelleniyor…"));
    // A close asked for while the upgrade runs must be held back, so isClosing stays false.
    startup.splash()->startClosing();
    EXPECT_FALSE(startup.splash()->isClosing());
    bool mainWindowBeforeTheEnd = true;
    // This connection is made after the spy. It records whether a main window already existed at
    // the moment the upgrade ended; the expected answer is that none did.
    QObject::connect(&startup, &Startup::upgradeEnded, &startup,
                     [&] { mainWindowBeforeTheEnd = startup.mainWindow() != nullptr; });
    // The close asked for meanwhile comes once the upgrade has ended.
    test::skipSignInWhenShown();
    ZV_WAIT_UNTIL(upgraded.count() == 1);
    // The signal's first argument is expected to be true for a finished upgrade.
    EXPECT_TRUE(upgraded.at(0).at(0).toBool());
    EXPECT_FALSE(mainWindowBeforeTheEnd);
    ZV_WAIT_UNTIL(startup.mainWindow() != nullptr);
    // After the upgrade the index and trigger names match a fresh database, user_version matches
    // schema::kVersion, and the 1500 balance is still there.
    EXPECT_EQ(objects(*startup.database()), current);
    EXPECT_EQ(startup.database()->scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::kVersion);
    EXPECT_EQ(startup.database()->scalar(QStringLiteral("SELECT Bakiye FROM musteriler WHERE mus_kodu = '1'")).toInt(),
              1500);
    // The list's totals are summed from the customers the file already holds.
    EXPECT_EQ(
        startup.database()->scalar(QStringLiteral("SELECT Bakiye FROM liste_toplami WHERE Turu = 'Alıcı'")).toInt(),
        1500);
}

TEST(SingleInstance, ALockFileThatCannotBeMadeIsReportedNotTakenForAnotherCopy)
{
    QTemporaryDir dir;
    // QTemporaryDir makes only its own folder, so the subfolder "yok" does not exist and the lock
    // file cannot be created.
    const QString lockPath = QDir(dir.path()).filePath(QStringLiteral("yok/veresiye.lock"));
    InstanceLock lock(lockPath);
    EXPECT_FALSE(lock.acquire());
    // The lock was not won, yet heldByAnotherCopy is false. That separates a file error from a
    // lock held by another copy.
    EXPECT_FALSE(lock.heldByAnotherCopy());
}

namespace {

// zelvora.ini of the program folder with the given [database] section, read again.
void writeDatabaseSection(const QString& folder, const QString& section)
{
    // Write-only open truncates the file, so the ini holds only this section. The caller must
    // already have pointed the program folder at this folder.
    QFile ini(QDir(folder).filePath(QStringLiteral("zelvora.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[database]\n" + section.toUtf8());
    ini.close();
    // Without reload the program would keep the settings it had read before.
    AppConfig::reload();
}

// The multi-argument arg fills %3 and %4 in one pass, so a name containing "%4" is not replaced
// again.
QString sectionFor(const ServerSettings& s)
{
    return QStringLiteral("engine=postgresql\nhost=%1\nport=%2\nname=%3\nuser=%4\nsslmode=disable\n")
        .arg(s.host)
        .arg(s.port)
        .arg(s.name, s.user);
}

} // namespace

// A server that cannot be reached, one without the ledger, or settings that name none: a message that says
// which and why, status 1, and no window.
TEST(StartupOnServer, AServerWithoutTheLedgerIsReportedAndTheProgramEnds)
{
    // Listening on port 0 lets the system pick a free port. Closing it straight away leaves a port
    // where nothing answers, so the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int closedPort = probe.serverPort();
    probe.close();
    QString error;
    test::PgServer* server = test::PgServer::instance(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    ServerSettings empty;
    // createDatabase gets the settings by pointer, and sectionFor(empty) later builds the ini from
    // them. The database it names holds no ledger.
    ASSERT_TRUE(server->createDatabase(&empty, &error)) << error.toStdString();
    struct Case
    {
        const char* what;
        QString section;
        QStringList said;
    };
    const Case cases[] = {
        {"closed port",
         QStringLiteral("engine=postgresql\nhost=127.0.0.1\nport=%1\nsslmode=disable\n").arg(closedPort),
         {QStringLiteral("sunucusuna bağlanılamadı (127.0.0.1:%1)").arg(closedPort), QStringLiteral("refused")}},
        {"empty database", sectionFor(empty), {QStringLiteral("defter yok"), QStringLiteral("zelvora --init-server")}},
        {"unknown engine", QStringLiteral("engine=oracle\n"), {QStringLiteral("engine=oracle tanınmıyor")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        AppConfig::setProgramFolder(folder.path());
        writeDatabaseSection(folder.path(), c.section);
        test::MessageRecorder messages;
        {
            Startup startup;
            EXPECT_FALSE(startup.start());
            EXPECT_EQ(startup.exitCode(), 1);
            EXPECT_EQ(startup.database(), nullptr);
        }
        ASSERT_EQ(messages.messages().size(), 1);
        for (const QString& text : c.said)
            EXPECT_TRUE(messages.last().text.contains(text)) << messages.last().text.toStdString();
        EXPECT_EQ(messages.last().icon, MessageBox::Icon::Stop);
        EXPECT_FALSE(anyTopLevelVisible());
        EXPECT_FALSE(QFile::exists(AppConfig::databasePath())); // no file is made beside the program
        // Clearing the program folder here keeps it from pointing at this case's folder, which is
        // removed at the end of the iteration.
        AppConfig::setProgramFolder({});
    }
}

// With the ledger on the server the program starts as with the file: splash, sign-in, the server's customers.
TEST(StartupOnServer, SplashThenMainWindowWithTheServersList)
{
    // The ledger is built on the server, with two customers so that the expected row count of 2
    // cannot be met by the one-customer file test.
    test::TestDatabase t(Engine::PostgreSQL, QStringLiteral("3.0.0"));
    t.addCustomer(QStringLiteral("1"), QStringLiteral("Ayşe"));
    t.addCustomer(QStringLiteral("2"), QStringLiteral("Çağrı"));
    t.db().exec(QStringLiteral("INSERT INTO \"User\" (Username, Password) VALUES ('ADMIN', '1234')"));
    // The ini in the program folder is pointed at the server the test database uses.
    writeDatabaseSection(t.folder(), sectionFor(t.target().server));
    Startup startup;
    ASSERT_TRUE(startup.start());
    ASSERT_NE(startup.database(), nullptr);
    EXPECT_TRUE(startup.database()->isServer());
    EXPECT_EQ(startup.splash()->versionText(), QStringLiteral("3.0.0"));
    int listed = -1;
    // The same sign-in steps as the file test run inside the modal loop that the Escape below
    // starts.
    QTimer::singleShot(0, [&] {
        QWidget* login = QApplication::activeModalWidget();
        ASSERT_NE(login, nullptr);
        listed = startup.mainWindow() ? startup.mainWindow()->model()->rowCount() : -1;
        auto* names = login->findChild<QComboBox*>(QStringLiteral("nameList"));
        names->setCurrentIndex(names->findText(QStringLiteral("ADMIN")));
        test::typeText(login->findChild<QLineEdit*>(QStringLiteral("passwordBox")), QStringLiteral("1234"));
        login->findChild<LumButton*>(QStringLiteral("signInButton"))->click();
    });
    test::MessageRecorder messages;
    QTest::keyClick(startup.splash(), Qt::Key_Escape);
    // The two rows prove the main window lists the server's customers.
    EXPECT_EQ(listed, 2);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("Giriş Başarılı ADMIN"));
    // The background upkeep, on its own connection to the server, gives the rows written without keys theirs.
    ZV_WAIT_EQ(CustomerStore(t.db()).missingNameKeys(10), 0);
    EXPECT_FALSE(QFile::exists(AppConfig::databasePath()));
}
