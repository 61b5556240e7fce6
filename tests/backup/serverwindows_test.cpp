// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/filedialog.h"
#include "backup/copyfilewindow.h"
#include "backup/serverledger.h"
#include "backupfixture.h"
#include "data/appconfig.h"
#include "data/database.h"
#include "waiting.h"
#include "widgets/lumbutton/lumbutton.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zelvora;
using namespace zelvora::test;

namespace {

// Gives a database one user, one customer with id 1 and one movement for that customer. The
// balance of 1500 equals that movement's Eklenen, with Odenen 0. ASSERT_TRUE inside a void helper
// only returns from the helper, so a failed insert is reported but the calling constructor or test
// goes on.
void addLedger(const Database& db, const QString& user, const QString& customer)
{
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO \"User\" (Username, Password) VALUES (?, ?)"),
                        {user, QStringLiteral("parola")}));
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO musteriler (id, mus_kodu, MusteriFirma, Bakiye, Sonislem) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {1, QStringLiteral("1"), customer, qint64(1500), QStringLiteral("2009-03-01")}));
    ASSERT_TRUE(db.exec(
        QStringLiteral("INSERT INTO veresiye (id, mus_kodu, Tarih, Saat, Eklenen, Odenen) VALUES "
                       "(?, ?, ?, ?, ?, ?)"),
        {1, QStringLiteral("1"), QStringLiteral("2009-03-01"), QStringLiteral("10:00:00"), qint64(1500), qint64(0)}));
}

// Reads customer names in id order so that comparisons against fixed lists do not depend on row
// order. A query that fails to run gives an empty list, which then shows up as a mismatch in the
// caller's EXPECT.
QStringList namesIn(const Database& db)
{
    QStringList names;
    Statement q = db.prepare(QStringLiteral("SELECT MusteriFirma FROM musteriler ORDER BY id"));
    if (Database::run(q))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

// Looks the button up by object name among all the window's descendants and clicks it, so the
// tests drive the window through its named buttons the way a user would.
void click(const QWidget* window, const char* name)
{
    window->findChild<LumButton*>(QLatin1String(name))->click();
}

// The lone computer's file (t) and the shop's server, the backup folder beside the server's test folder.
class ServerWindows : public BackupTest
{
protected:
    // Every test of this fixture starts with the server holding user ADMIN and customer "Ali
    // Sunucuda". The tests use that name to tell the server's ledger apart from the file's.
    ServerWindows() { addLedger(server.db(), QStringLiteral("ADMIN"), QStringLiteral("Ali Sunucuda")); }

    TestDatabase server {Engine::PostgreSQL};
    // The connection settings of the PostgreSQL test database; the window and the serverledger
    // calls below are all pointed at the server through this.
    const ServerSettings& settings() const { return server.target().server; }
};

} // namespace

TEST_F(ServerWindows, YedekOlusturWritesTheServersLedgerToTheDaysFile)
{
    // Only the server settings are given, with null parents and empty hooks, so the source the
    // window offers is the server. The sourceBox check confirms this through the server's address.
    CopyFileWindow window(nullptr, nullptr, {}, settings());
    window.show();
    EXPECT_TRUE(window.findChild<QLineEdit*>(QStringLiteral("sourceBox"))->text().contains(settings().address()));
    click(&window, "backupButton");
    // Exactly one message means the backup reported its success once and raised nothing else.
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().text, dailyBackup() + QStringLiteral("  KLASÖRÜNE DOSYA YEDEKLENDİ"));
    // The folder holds only the day's file, so the backup left no temporary or extra file beside
    // it. The exact name ties the test to how daily backups are named.
    EXPECT_EQ(filesIn(backupFolder()), QStringList {QStringLiteral("Veresiye_Yedek_05-03-09.ydk")});
    // Opening the written file as a database and finding the server's customer shows it is a
    // usable ledger, not just a file with the expected name.
    const auto copy = Database::open(dailyBackup());
    ASSERT_TRUE(copy);
    EXPECT_EQ(namesIn(*copy), QStringList {QStringLiteral("Ali Sunucuda")});
}

// "Yedekten Yükle" on a server: the file's ledger replaces the server's, which is kept in the backup folder first;
// a till that was connected all along reads the restored ledger.
TEST_F(ServerWindows, RestoreReplacesTheServersLedgerAndKeepsTheOldOne)
{
    // The file gets a different user and customer than the server, so after the restore both the
    // customer name and the user name show which ledger the server holds.
    addLedger(t.db(), QStringLiteral("KASA"), QStringLiteral("Ayşe Dosyada"));
    // The file's connection is closed before QFile::copy, so the copy is taken from a file no
    // connection holds open.
    t.close();
    QTemporaryDir dir;
    const QString backup = QDir(dir.path()).filePath(QStringLiteral("dukkan.ydk"));
    ASSERT_TRUE(QFile::copy(t.path(), backup));
    // A second connection, opened before the restore, stands for a till that stays connected. It
    // first sees the server's own customer and must later see the restored one through this same
    // connection.
    const auto till = server.openAnother();
    ASSERT_EQ(namesIn(*till), QStringList {QStringLiteral("Ali Sunucuda")});

    QStringList calls;
    RestoreHooks hooks;
    // The hooks record their calls in order. The test then requires startOver to be the last call,
    // after any release.
    hooks.releaseDatabase = [&] { calls << QStringLiteral("release"); };
    hooks.startOver = [&] { calls << QStringLiteral("startOver"); };
    // Held through QPointer because the window is expected to destroy itself after the restore;
    // ZV_WAIT_UNTIL at the end waits for that.
    QPointer<CopyFileWindow> window = CopyFileWindow::openForRestore(nullptr, hooks, settings());
    click(window, "yesButton");
    // The answer is set before browseSourceButton is clicked, because that click opens the file
    // dialog, which takes this answer.
    FileDialog::setNextAnswer(backup);
    click(window, "browseSourceButton");
    // A target naming the server's address shows the restore writes into the server, not into a
    // file.
    EXPECT_TRUE(window->findChild<QLineEdit*>(QStringLiteral("targetBox"))->text().contains(settings().address()));
    click(window, "restoreButton");

    ASSERT_FALSE(messages.messages().isEmpty());
    // Only the ending of the message is fixed. The full text is printed on failure so a different
    // message can be read.
    EXPECT_TRUE(messages.last().text.endsWith(QStringLiteral("  YEDEK DOSYADAN YÜKLEME YAPILDI")))
        << messages.last().text.toStdString();
    EXPECT_EQ(calls.last(), QStringLiteral("startOver"));
    EXPECT_EQ(namesIn(*till), QStringList {QStringLiteral("Ayşe Dosyada")});
    EXPECT_EQ(till->scalar(QStringLiteral("SELECT Username FROM \"User\"")).toString(), QStringLiteral("KASA"));
    // The server's previous ledger must have been saved under a name carrying the date and a time,
    // and must still hold "Ali Sunucuda", so the replaced data stays recoverable.
    const auto kept = Database::open(
        QDir(backupFolder()).filePath(QStringLiteral("Veresiye_GeriYukleme_Oncesi_05-03-09_14-05-09.ydk")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(namesIn(*kept), QStringList {QStringLiteral("Ali Sunucuda")});
    ZV_WAIT_UNTIL(window.isNull());
}

namespace {

// A server ledger large enough for its copy to take a while and report its rows several times.
class LargeServerWindows : public ServerWindows
{
protected:
    LargeServerWindows()
    {
        // Rows 2 to 30000 are added to both tables on top of addLedger's row 1. This gives 30000
        // customers and 30000 movements, which the counts checked below depend on.
        EXPECT_TRUE(server.db().exec(QStringLiteral(
            "INSERT INTO musteriler (id, mus_kodu, MusteriFirma, Bakiye, Sonislem) "
            "SELECT i, i::text, 'Müşteri ' || i, 100, '2009-03-01' FROM generate_series(2, 30000) AS i")));
        EXPECT_TRUE(server.db().exec(
            QStringLiteral("INSERT INTO veresiye (id, mus_kodu, Tarih, Saat, Eklenen, Odenen) "
                           "SELECT i, i::text, '2009-03-01', '10:00:00', 100, 0 FROM generate_series(2, 30000) AS i")));
    }
};

// What a window's bar showed during a copy, and what it showed whenever the event loop ran meanwhile.
class BarWatch
{
public:
    // Keeps two records. values logs every valueChanged, and a zero-interval timer samples the bar
    // each time the event loop handles timers. A sample strictly between 0 and 100 therefore
    // proves the loop ran in the middle of the copy.
    explicit BarWatch(const QWidget* window)
        : m_bar(window->findChild<QProgressBar*>(QStringLiteral("progressBar")))
    {
        // m_timer is the context object, so this connection ends when the watch is destroyed.
        QObject::connect(m_bar, &QProgressBar::valueChanged, &m_timer, [this](int value) { values << value; });
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // m_bar is a QPointer. If the window and its bar are destroyed while the timer still
            // runs, as the restore window does itself, sampling stops instead of reading a deleted
            // bar.
            if (m_bar)
                seenByEvents << m_bar->value();
        });
        m_timer.start(0);
    }

    // Rising values between 0 and 100 (at least a few of them), the window painted while the bar was between
    // the two, and the bar back at 0 at the end.
    void expectMovedAndPainted() const
    {
        ASSERT_FALSE(values.isEmpty());
        EXPECT_EQ(values.last(), 0);
        // The last value is the reset to 0, so it is left out. For example, 10 40 70 100 0 leaves
        // 10 40 70 100: non-decreasing, with three values inside the range, so it passes.
        const QList<int> moving = values.first(values.size() - 1);
        EXPECT_TRUE(std::is_sorted(moving.begin(), moving.end())) << "values: " << toString(values);
        const auto inside = [](int v) { return v > 0 && v < 100; };
        // Requiring at least three values strictly inside the range rules out a bar that only
        // jumps from 0 to 100.
        EXPECT_GE(std::count_if(moving.begin(), moving.end(), inside), 3) << "values: " << toString(values);
        EXPECT_TRUE(std::any_of(seenByEvents.begin(), seenByEvents.end(), inside))
            << "seen while events ran: " << toString(seenByEvents);
    }

    QList<int> values;
    QList<int> seenByEvents;

private:
    // Joins the values with spaces for failure messages.
    static std::string toString(const QList<int>& list)
    {
        QStringList texts;
        for (int v : list)
            texts << QString::number(v);
        return texts.join(QLatin1Char(' ')).toStdString();
    }

    QPointer<QProgressBar> m_bar;
    QTimer m_timer;
};

} // namespace

TEST_F(LargeServerWindows, YedekOlusturMovesTheBarAndPaintsDuringTheCopy)
{
    CopyFileWindow window(nullptr, nullptr, {}, settings());
    window.show();
    BarWatch watch(&window);
    // The click returns only after the whole backup has run. The samples in the watch exist only
    // if the copy let the event loop run in the meantime.
    click(&window, "backupButton");
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().text, dailyBackup() + QStringLiteral("  KLASÖRÜNE DOSYA YEDEKLENDİ"));
    watch.expectMovedAndPainted();
    const auto copy = Database::open(dailyBackup());
    ASSERT_TRUE(copy);
    // 30000 is row 1 from addLedger plus rows 2 to 30000.
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT count(*) FROM musteriler")).toInt(), 30000);
}

TEST_F(LargeServerWindows, RestoreMovesTheBarAndPaintsThroughEveryStep)
{
    QTemporaryDir dir;
    const QString backup = QDir(dir.path()).filePath(QStringLiteral("dukkan.ydk"));
    QString error;
    // The backup is made directly through serverledger. Deleting movements above id 20000 then
    // leaves 20000 on the server, so a count back at 30000 after the restore shows the file's
    // ledger replaced the server's.
    ASSERT_TRUE(serverledger::backupTo(settings(), backup, QDate(2009, 3, 5), &error)) << error.toStdString();
    ASSERT_TRUE(server.db().exec(QStringLiteral("DELETE FROM veresiye WHERE id > 20000")));

    RestoreHooks hooks;
    // The hooks do nothing; this test looks only at the bar and at the result.
    hooks.releaseDatabase = [] {};
    hooks.startOver = [] {};
    QPointer<CopyFileWindow> window = CopyFileWindow::openForRestore(nullptr, hooks, settings());
    click(window, "yesButton");
    FileDialog::setNextAnswer(backup);
    click(window, "browseSourceButton");
    // The watch is attached after browsing, so its records cover only the restore click.
    BarWatch watch(window);
    click(window, "restoreButton");

    ASSERT_FALSE(messages.messages().isEmpty());
    EXPECT_TRUE(messages.last().text.endsWith(QStringLiteral("  YEDEK DOSYADAN YÜKLEME YAPILDI")))
        << messages.last().text.toStdString();
    watch.expectMovedAndPainted();
    // The window painted also while the server's ledger was kept (the bar between 35 and 60) and while it was
    // replaced (between 60 and 100), not only during the chosen file's copy and rebuild.
    const auto seenBetween = [&](int low, int high) {
        return std::any_of(watch.seenByEvents.begin(), watch.seenByEvents.end(),
                           [&](int v) { return v > low && v < high; });
    };
    EXPECT_TRUE(seenBetween(35, 60));
    EXPECT_TRUE(seenBetween(60, 100));
    EXPECT_EQ(server.db().scalar(QStringLiteral("SELECT count(*) FROM veresiye")).toInt(), 30000);
    ZV_WAIT_UNTIL(window.isNull());
}

// A backup and a restore report every row of every table once, up to the rows there are, in a few reports
// rather than one per row.
TEST_F(LargeServerWindows, ServerCopiesReportTheirRows)
{
    // Sums the rows of every copied table. 30000 customers, 30000 movements and the one user give
    // at least 60001, so the assertion confirms the fixture's size before the reports are checked.
    qint64 rows = 0;
    for (const QString& table : serverledger::tables())
        rows += server.db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    ASSERT_GT(rows, 60000);

    QTemporaryDir dir;
    const QString backup = QDir(dir.path()).filePath(QStringLiteral("dukkan.ydk"));
    // Both operations share one signature so the same checks run on each. They run in array order,
    // and the replace reads the file the backup has just written.
    const std::function<bool(const serverledger::Progress&, QString*)> copies[] = {
        [&](const serverledger::Progress& progress, QString* error) {
            return serverledger::backupTo(settings(), backup, QDate(2009, 3, 5), error, {},
                                          serverledger::Check::Restorable, progress);
        },
        [&](const serverledger::Progress& progress, QString* error) {
            QStringList lines;
            return serverledger::replaceLedger(settings(), backup, &lines, error, progress);
        },
    };
    for (const auto& copy : copies) {
        QList<std::pair<qint64, qint64>> reports;
        QString error;
        // Each report is a (done, total) pair. The first must be (0, rows) and the last (rows,
        // rows); the total never changes, and done never falls.
        ASSERT_TRUE(copy(
            [&](qint64 done, qint64 total) {
                reports.append({done, total});
            },
            &error))
            << error.toStdString();
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.first(), std::make_pair(qint64(0), rows));
        EXPECT_EQ(reports.last(), std::make_pair(rows, rows));
        for (qsizetype i = 1; i < reports.size(); ++i) {
            EXPECT_EQ(reports.at(i).second, rows);
            EXPECT_GE(reports.at(i).first, reports.at(i - 1).first);
        }
        // The checks and statements after the copy report all rows copied; the copy itself a few times.
        const auto copying
            = std::count_if(reports.begin(), reports.end(), [&](const auto& r) { return r.first < rows; });
        EXPECT_GT(copying, 5);
        // Reports made before completion must be more than 5, showing repeated progress, and fewer
        // than rows / 1000 (60 when rows is 60001), showing the rows are reported in batches
        // rather than one by one.
        EXPECT_LT(copying, rows / 1000);
    }
}
