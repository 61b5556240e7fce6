// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/customerlistmodel.h"
#include "customers/mainwindow.h"
#include "data/clock.h"
#include "data/customerrow.h"
#include "messagerecorder.h"
#include "pgserver.h"
#include "testdatabase.h"
#include "waiting.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace zelvora;

namespace {

QStringList shownNames(MainWindow& window)
{
    QStringList names;
    auto* model = window.model();
    for (int r = 0; r < model->rowCount(); ++r)
        names << model->index(r, CustomerListModel::MusteriFirma).data().toString();
    return names;
}

// After a first full read, stopping the server and activating again must give exactly one message
// naming the server's port, keep the rows already shown and start no retries of its own; once the
// server is back, the next activation must read the table again.
TEST(MainWindowLostServer, TheListSaysTheServerIsAwayKeepsItsRowsAndIsReadAgainWhenItIsBack)
{
    QString error;
    // The server is shared by the tests; a null return ends this test with the reason the call
    // wrote into error.
    test::PgServer* server = test::PgServer::instance(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    // A fixed clock makes today agree with the last-transaction date written by add, so the
    // inserted day counts of 0 are already right; it is reset at the end.
    Clock::setFixed(QDateTime(QDate(2026, 12, 9), QTime(10, 0)));
    test::TestDatabase t(Engine::PostgreSQL);
    // Inserts a row straight into the table, with the sort and search keys computed by the
    // program's own functions, so the list can show and order it without filling keys first.
    const auto add = [](const Database& db, const QString& kod, const QString& name) {
        return db.exec(
            QStringLiteral("INSERT INTO musteriler (mus_kodu, MusteriFirma, Turu, Bakiye, Sonislem, Gun, "
                           "sira_anahtari, arama_anahtari) VALUES (?, ?, 'Alıcı', 0, '2026-12-09', 0, ?, ?)"),
            {kod, name, customerrow::sortKeyOf(name), customerrow::searchKeyOf(name)});
    };
    ASSERT_TRUE(add(t.db(), QStringLiteral("1"), QStringLiteral("AHMET")));
    ASSERT_TRUE(add(t.db(), QStringLiteral("2"), QStringLiteral("BURAK")));
    MainWindow window(t.db());
    window.show();
    window.onActivated();
    ASSERT_EQ(shownNames(window), (QStringList {QStringLiteral("AHMET"), QStringLiteral("BURAK")}));

    test::MessageRecorder messages;
    ASSERT_TRUE(server->stop(&error)) << error.toStdString();
    // With the server stopped, activation tries to reload the list and must fail with a single
    // message.
    window.onActivated();
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().text,
              QStringLiteral("Sunucuya (127.0.0.1:%1) ulaşılamıyor; liste okunamadı. Bağlantı gelince yeniden deneyin.")
                  .arg(server->port()));
    EXPECT_EQ(shownNames(window), (QStringList {QStringLiteral("AHMET"), QStringLiteral("BURAK")}));
    // Nothing keeps asking the absent server in the meantime.
    QTest::qWait(300);
    // Still one message after 300 ms, so no timer or retry loop reported the missing server again.
    EXPECT_EQ(messages.messages().size(), 1);

    ASSERT_TRUE(server->startAgain(&error)) << error.toStdString();
    // The third customer is written through another connection, so it can only appear if the
    // window really reads the table again.
    ASSERT_TRUE(add(*t.openAnother(), QStringLiteral("3"), QStringLiteral("CEMİL")));
    // Statements try the server again at most every half second; on a quick machine the start above takes less.
    QTest::qWait(500);
    window.onActivated();
    // The successful reload adds no message of its own.
    EXPECT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(shownNames(window),
              (QStringList {QStringLiteral("AHMET"), QStringLiteral("BURAK"), QStringLiteral("CEMİL")}));
    Clock::reset();
}

} // namespace
