// SPDX-License-Identifier: GPL-3.0-or-later
// "Silinen Kayıtlar": the deleted customers and movements, newest first, and "Geri Al" from the keyboard.
#include "data/accountstore.h"
#include "data/clock.h"
#include "data/session.h"
#include "messagerecorder.h"
#include "testdatabase.h"
#include "tools/deletedwindow.h"
#include "widgets/lumbutton/lumbutton.h"

#include <QLabel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace zelvora;

namespace {

class DeletedWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture makes two customers, two credits and one payment, then deletes three of them
        // under different users and clock times.
        m_db.addCustomer(QStringLiteral("1"), QStringLiteral("AHMET YILMAZ"), QStringLiteral("Alıcı"), 0);
        m_db.addCustomer(QStringLiteral("2"), QStringLiteral("BEKİR ŞEN"), QStringLiteral("Alıcı"), 0);
        m_db.addMovement(QStringLiteral("1"), QDate(2026, 12, 1), 1500, {}, QStringLiteral("Şeker"));
        m_db.addMovement(QStringLiteral("2"), QDate(2026, 12, 1), 800, {});
        // The payment's id is kept, so that exact row can be deleted below.
        const qint64 lone = m_db.addMovement(QStringLiteral("2"), QDate(2026, 12, 2), {}, 300, QStringLiteral("Ödeme"));
        AccountStore store(m_db.db());
        session::setUser(QStringLiteral("ADMIN"));
        Clock::setFixed(QDateTime(QDate(2026, 12, 10), QTime(9, 30)));
        EXPECT_TRUE(store.deleteMovement(lone));
        session::setUser(QStringLiteral("KASA"));
        Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(14, 5)));
        // Customer 2 still has its 800 movement, so this deletion takes that movement with it.
        EXPECT_TRUE(store.deleteCustomer(QStringLiteral("2")));
        // An empty user here is expected to show as "(bilinmiyor)".
        session::setUser({});
        // This deletion happens last but has the earliest time, so it is listed last. That shows
        // the order follows the deletion time, not the order of the calls.
        Clock::setFixed(QDateTime(QDate(2026, 12, 9), QTime(8, 0)));
        // Id 1 is the first movement added, the 1500 "Şeker" credit of customer 1.
        EXPECT_TRUE(store.deleteMovement(1));
    }
    void TearDown() override
    {
        // The user and the clock are cleared so the next test starts from real values.
        session::setUser({});
        Clock::reset();
    }

    static QStringList row(const QTableView* grid, int r)
    {
        QStringList cells;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            cells << grid->model()->index(r, c).data().toString();
        return cells;
    }

    test::TestDatabase m_db;
    // The recorder lives as long as the fixture, so it catches every message from SetUp to the end
    // of the test.
    test::MessageRecorder m_messages;
};

} // namespace

TEST_F(DeletedWindowTest, ListsNewestFirstAndPutsBackFromTheKeyboard)
{
    DeletedRecordsWindow window(m_db.db());
    window.show();
    auto* grid = window.findChild<QTableView*>(QStringLiteral("deletedGrid"));
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(row(grid, 0),
              (QStringList {QStringLiteral("KASA"), QStringLiteral("11.12.2026 14:05"), QStringLiteral("2 - BEKİR ŞEN"),
                            QStringLiteral("Müşteri kaydı (1 hareketiyle)"), QStringLiteral("8,00")}));
    EXPECT_EQ(row(grid, 1),
              (QStringList {QStringLiteral("ADMIN"), QStringLiteral("10.12.2026 09:30"),
                            QStringLiteral("2 - BEKİR ŞEN"), QStringLiteral("Ödeme"), QStringLiteral("-3,00")}));
    EXPECT_EQ(row(grid, 2),
              (QStringList {QStringLiteral("(bilinmiyor)"), QStringLiteral("09.12.2026 08:00"),
                            QStringLiteral("1 - AHMET YILMAZ"), QStringLiteral("Şeker"), QStringLiteral("15,00")}));

    // The payment's customer is gone: refused, with the way out, and nothing moves.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 0));
    // The payment belongs to customer 2, which is deleted, so the put-back is refused and the list
    // stays at three rows.
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_TRUE(m_messages.last().text.contains(QStringLiteral("Önce müşteriyi")))
        << m_messages.last().text.toStdString();
    EXPECT_EQ(grid->model()->rowCount(), 3);

    // The customer first (Enter on the list), then the payment ("Geri Al").
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(m_messages.last().icon, MessageBox::Icon::Information);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(row(grid, 0).at(3), QStringLiteral("Ödeme"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    window.findChild<LumButton*>(QStringLiteral("undoDeleteButton"))->click();
    EXPECT_EQ(m_messages.last().icon, MessageBox::Icon::Information);
    // Customer 2's balance is 800 - 300 = 500 once both the customer and the payment are back.
    EXPECT_EQ(m_db.db().scalar(QStringLiteral("SELECT Bakiye FROM musteriler WHERE mus_kodu = '2'")).toLongLong(), 500);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_TRUE(window.findChild<LumButton*>(QStringLiteral("undoDeleteButton"))->isEnabled());

    // Esc closes.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// A long list is read as it is scrolled: its count at once, its end from the keyboard, and "Geri Al" there.
TEST_F(DeletedWindowTest, ALongListReachesItsEndFromTheKeyboard)
{
    // This adds 1000 deleted movements for customer 1, each with its own time: i / 60 % 60 gives
    // the minute and i % 60 the second. All are dated November, so they sort after the three
    // December rows.
    ASSERT_TRUE(m_db.db().exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                       "INSERT INTO silinen_hareketler (mus_kodu, Aciklama, Eklenen, Silen, Silinme) SELECT '1', "
                       "'Eski ' || i, i, 'KASA', printf('2026-11-01 10:%02d:%02d', i / 60 % 60, i % 60) FROM n")));
    DeletedRecordsWindow window(m_db.db());
    window.show();
    auto* grid = window.findChild<QTableView*>(QStringLiteral("deletedGrid"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("summaryLabel"))->text(), QStringLiteral("1003 silinmiş kayıt"));
    ASSERT_EQ(grid->model()->rowCount(), 1003);
    EXPECT_EQ(row(grid, 3).at(3), QStringLiteral("Eski 1000"));
    // Row r holds "Eski" 1003 - r, so row 3 is "Eski 1000" and row 500 is "Eski 503".
    EXPECT_EQ(row(grid, 500).at(3), QStringLiteral("Eski 503"));

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->currentIndex().row(), 1002);
    // Minute 0, second 1: the oldest.
    EXPECT_EQ(row(grid, 1002),
              (QStringList {QStringLiteral("KASA"), QStringLiteral("01.11.2026 10:00"),
                            QStringLiteral("1 - AHMET YILMAZ"), QStringLiteral("Eski 1"), QStringLiteral("0,01")}));
    // Putting back the last row removes it from the list. The current row then moves up to 1001,
    // which now holds "Eski 2".
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(m_messages.last().icon, MessageBox::Icon::Information);
    EXPECT_EQ(m_db.db().scalar(QStringLiteral("SELECT count(*) FROM veresiye WHERE Aciklama = 'Eski 1'")).toInt(), 1);
    ASSERT_EQ(grid->model()->rowCount(), 1002);
    EXPECT_EQ(grid->currentIndex().row(), 1001);
    EXPECT_EQ(row(grid, 1001).at(3), QStringLiteral("Eski 2"));
}
