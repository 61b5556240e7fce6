// SPDX-License-Identifier: GPL-3.0-or-later
#include "backup/databasecheck.h"
#include "data/accountstore.h"
#include "data/clock.h"
#include "data/deletedstore.h"
#include "data/schema.h"
#include "data/session.h"
#include "testdatabase.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zelvora;

namespace {

// A signed-in user and a fixed clock for the test's length.
class DeletedRows : public test::EngineTest
{
protected:
    // Fixes who and when for every test: each movement stored or deleted here is stamped with user
    // AYŞE and 2026-12-11 14:05:30 unless a test changes them. The expected kayit and deletedAt
    // strings rely on these values.
    void SetUp() override
    {
        session::setUser(QStringLiteral("AYŞE"));
        Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(14, 5, 30)));
    }
    // Clears the user and frees the clock, so the fixed values do not carry into later tests in
    // the same process.
    void TearDown() override
    {
        session::setUser({});
        Clock::reset();
    }

    // Reads the first column of the query's result as a 64-bit count or amount; values bind to the
    // ? placeholders in order.
    static qint64 number(const test::TestDatabase& t, const QString& sql, const QVariantList& values = {})
    {
        return t.db().scalar(sql, values).toLongLong();
    }
    // Balance, day count and last-transaction date of a customer, and the list's total of its type.
    static QString account(const test::TestDatabase& t, const QString& kod)
    {
        // Joins four parts with '|' so one comparison checks them all. The last part is the
        // liste_toplami row whose Turu matches the customer's, so other customers of that type
        // count in it too.
        return t.db()
            .scalar(QStringLiteral("SELECT CAST(Bakiye AS TEXT) || '|' || CAST(Gun AS TEXT) || '|' || Sonislem "
                                   "|| '|' || CAST((SELECT CAST(l.Bakiye AS BIGINT) FROM liste_toplami l "
                                   "WHERE l.Turu = m.Turu) AS TEXT) FROM musteriler m WHERE mus_kodu = ?"),
                    {kod})
            .toString();
    }
};
// Runs every TEST_P of this suite once per engine in test::kEngines, naming each run with
// test::engineName.
INSTANTIATE_TEST_SUITE_P(Engines, DeletedRows, test::kEngines, test::engineName);

} // namespace

// A movement stored through AccountStore carries the signed-in user and the fixed moment. One
// added by the test helper has both empty, and with no anchor movementsAfter returns the helper's
// row first.
TEST_P(DeletedRows, AStoredMovementNamesTheSignedInUserAndTheMoment)
{
    test::TestDatabase t(GetParam());
    t.addCustomer(QStringLiteral("1"), QStringLiteral("Ayşe"), QStringLiteral("Alıcı"), 0);
    // addMovement returns the new row's id; the fourth argument is the amount added (Eklenen) and
    // the fifth the amount paid, as the balance traces below show.
    const qint64 old = t.addMovement(QStringLiteral("1"), QDate(2026, 1, 1), 100, {});
    AccountStore store(t.db());
    Movement m;
    m.musKodu = QStringLiteral("1");
    m.tarih = QStringLiteral("2026-12-11");
    m.saat = QStringLiteral("14:05:30");
    m.eklenen = qint64(1250);
    ASSERT_TRUE(store.appendMovement(m));
    const QVector<Movement> rows = store.movementsAfter(QStringLiteral("1"), std::nullopt, 0, 10);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).id, old);
    EXPECT_TRUE(rows.at(0).kullanici.isEmpty() && rows.at(0).kayit.isEmpty());
    EXPECT_EQ(rows.at(1).kullanici, QStringLiteral("AYŞE"));
    EXPECT_EQ(rows.at(1).kayit, QStringLiteral("2026-12-11 14:05:30"));
}

TEST_P(DeletedRows, ADeletedMovementComesBackWithItsAmountsAndTheRightBalance)
{
    test::TestDatabase t(GetParam());
    const QString kod = QStringLiteral("4");
    // Berk's stored 2800 is 1000 + 2500 − 700 from the three movements below; Cem, also Alıcı,
    // adds 400 to the type's list total.
    t.addCustomer(kod, QStringLiteral("Berk"), QStringLiteral("Alıcı"), 2800, QDate(2026, 12, 1));
    t.addCustomer(QStringLiteral("5"), QStringLiteral("Cem"), QStringLiteral("Alıcı"), 400);
    t.addMovement(kod, QDate(2026, 11, 1), 1000, {});
    // The description holds quotes and non-ASCII letters and must come back unchanged through the
    // deleted table.
    const qint64 middle = t.addMovement(kod, QDate(2026, 11, 2), 2500, {}, QStringLiteral("Un 'özel'"));
    t.addMovement(kod, QDate(2026, 11, 3), {}, 700);
    AccountStore store(t.db());

    // The row leaves veresiye but is kept in silinen_hareketler, which entries() reads below.
    ASSERT_TRUE(store.deleteMovement(middle));
    EXPECT_EQ(number(t, QStringLiteral("SELECT count(*) FROM veresiye WHERE id = ?"), {middle}), 0);
    // The account window writes the balance it sums after a delete.
    ASSERT_TRUE(t.db().exec(QStringLiteral("UPDATE musteriler SET Bakiye = 300 WHERE mus_kodu = ?"), {kod}));

    // Moving the clock and switching the user after the delete shows that deletedBy and deletedAt
    // were recorded at delete time. The entry still reads AYŞE and 11 December, though ADMIN reads
    // it on 15 December.
    Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    session::setUser(QStringLiteral("ADMIN"));
    const auto entries = DeletedStore(t.db()).entries();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1);
    const DeletedEntry& e = entries->first();
    EXPECT_EQ(e.kind, DeletedEntry::Kind::Movement);
    EXPECT_EQ(e.deletedBy, QStringLiteral("AYŞE"));
    EXPECT_EQ(e.deletedAt, QStringLiteral("2026-12-11 14:05:30"));
    EXPECT_EQ(e.musKodu, kod);
    EXPECT_EQ(e.customerName, QStringLiteral("Berk"));
    EXPECT_EQ(e.aciklama, QStringLiteral("Un 'özel'"));
    EXPECT_EQ(e.amount, 2500);

    QString error;
    // restoreMovement takes the entry's id and fills error when it refuses.
    ASSERT_TRUE(DeletedStore(t.db()).restoreMovement(e.id, &error)) << error.toStdString();
    // Back in its place, with its amounts; balance, day count (from the kept last-transaction date) and the
    // list's total as the program keeps them.
    const QVector<Movement> rows = store.movementsAfter(kod, std::nullopt, 0, 10);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(1).id, middle);
    EXPECT_EQ(rows.at(1).eklenen.toLongLong(), 2500);
    EXPECT_TRUE(rows.at(1).odenen.isNull());
    EXPECT_EQ(rows.at(1).tarih, QStringLiteral("2026-11-02"));
    // Worked: Bakiye 300 + 2500 = 2800. Gun is the kept Sonislem 2026-12-01 counted against the
    // clock's 2026-12-15, giving -14. The Alıcı total is 2800 + Cem's 400 = 3200.
    EXPECT_EQ(account(t, kod), QStringLiteral("2800|-14|2026-12-01|3200"));
    EXPECT_EQ(number(t, QStringLiteral("SELECT count(*) FROM silinen_hareketler")), 0);
    // Put back once only.
    EXPECT_FALSE(DeletedStore(t.db()).restoreMovement(e.id, &error));
    // The refused second restore adds no fourth row.
    EXPECT_EQ(number(t, QStringLiteral("SELECT count(*) FROM veresiye WHERE mus_kodu = ?"), {kod}), 3);

    // Clearing the account keeps every movement, for the user who did it.
    ASSERT_TRUE(store.deleteAllMovements(kod));
    // All three rows carry Silen = 'ADMIN', the user switched in above. silinen_musteri NULL marks
    // them as deleted alone rather than kept with a customer.
    EXPECT_EQ(number(t,
                     QStringLiteral("SELECT count(*) FROM silinen_hareketler WHERE mus_kodu = ? AND Silen = "
                                    "'ADMIN' AND silinen_musteri IS NULL"),
                     {kod}),
              3);
    EXPECT_EQ(DeletedStore(t.db()).counts()->movements, 3);
}

// Three movements, 4000 added, 600 added and 1500 paid. The 600 is deleted alone first, then
// deleteCustomer takes the customer and its other two rows out of the live tables.
TEST_P(DeletedRows, ADeletedCustomerComesBackWithItsMovementsAndBalance)
{
    test::TestDatabase t(GetParam());
    const QString kod = QStringLiteral("7");
    t.addCustomer(kod, QStringLiteral("Şule Gıda"), QStringLiteral("Satıcı"), 999, QDate(2026, 12, 10));
    // The UPDATE has no WHERE, so it touches every customer; only customer 7 exists here. Both
    // values must survive the delete-and-restore round trip.
    ASSERT_TRUE(t.db().exec(QStringLiteral("UPDATE musteriler SET Telefon1 = '555', KrediLimiti = 50000")));
    const qint64 first = t.addMovement(kod, QDate(2026, 12, 1), 4000, {});
    const qint64 alone = t.addMovement(kod, QDate(2026, 12, 2), 600, {});
    t.addMovement(kod, QDate(2026, 12, 3), {}, 1500);
    AccountStore store(t.db());
    ASSERT_TRUE(store.deleteMovement(alone));
    ASSERT_TRUE(store.deleteCustomer(kod));
    EXPECT_EQ(number(t, QStringLiteral("SELECT count(*) FROM musteriler")), 0);
    EXPECT_EQ(number(t, QStringLiteral("SELECT count(*) FROM veresiye")), 0);

    DeletedStore deleted(t.db());
    auto entries = deleted.entries();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2); // the customer (with its two movements) and the movement deleted alone
    // The two entries are picked by kind, so the test does not depend on their order.
    const DeletedEntry customer = entries->at(0).kind == DeletedEntry::Kind::Customer ? entries->at(0) : entries->at(1);
    const DeletedEntry movement = entries->at(0).kind == DeletedEntry::Kind::Movement ? entries->at(0) : entries->at(1);
    // Only rows kept with the customer count: 4000 and the 1500 payment, giving 4000 − 1500 =
    // 2500; the 600 deleted alone is not among them.
    EXPECT_EQ(customer.movementCount, 2);
    EXPECT_EQ(customer.amount, 2500); // what it comes back with, not the stale stored 999
    EXPECT_EQ(movement.amount, 600);
    EXPECT_EQ(customer.customerName, QStringLiteral("Şule Gıda"));
    // No live customer 7 exists, so the lone movement's name comes from the kept customer row.
    EXPECT_EQ(movement.customerName, QStringLiteral("Şule Gıda"));

    // The movement waits for its customer.
    QString error;
    EXPECT_FALSE(deleted.restoreMovement(movement.id, &error));
    // The refusal is checked by a fragment of its Turkish message.
    EXPECT_TRUE(error.contains(QStringLiteral("Önce müşteriyi"))) << error.toStdString();

    // The customer row and its two kept movements come back together.
    ASSERT_TRUE(deleted.restoreCustomer(customer.id, &error)) << error.toStdString();
    const auto row = store.customer(kod);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->musteriFirma, QStringLiteral("Şule Gıda"));
    EXPECT_EQ(row->telefon1, QStringLiteral("555"));
    EXPECT_EQ(number(t, QStringLiteral("SELECT KrediLimiti FROM musteriler")), 50000);
    // Gun is 2026-12-10 against the clock's 2026-12-11, giving -1. The Satıcı total equals this
    // customer's 2500, as it is the only one of that type.
    EXPECT_EQ(account(t, kod), QStringLiteral("2500|-1|2026-12-10|2500"));
    const QVector<Movement> rows = store.movementsAfter(kod, std::nullopt, 0, 10);
    ASSERT_EQ(rows.size(), 2);
    // A restored movement keeps its id, so the 4000 sale is still first.
    EXPECT_EQ(rows.at(0).id, first);
    // Found by a name search again.
    EXPECT_EQ(number(t,
                     QStringLiteral("SELECT count(*) FROM musteriler WHERE sira_anahtari IS NOT NULL AND "
                                    "arama_anahtari IS NOT NULL")),
              1);

    // Now the 600 can return: 2500 + 600 = 3100 for both the balance and the Satıcı total, and no
    // entries remain.
    ASSERT_TRUE(deleted.restoreMovement(movement.id, &error)) << error.toStdString();
    EXPECT_EQ(account(t, kod), QStringLiteral("3100|-1|2026-12-10|3100"));
    EXPECT_EQ(deleted.entries()->size(), 0);
}

TEST_P(DeletedRows, ACustomerWhoseNumberWasGivenAgainIsRefusedAndNothingChanges)
{
    test::TestDatabase t(GetParam());
    t.addCustomer(QStringLiteral("7"), QStringLiteral("Eski"), QStringLiteral("Alıcı"), 100);
    t.addMovement(QStringLiteral("7"), QDate(2026, 12, 1), 100, {});
    // Deletes customer 7 with its one movement; a new customer then takes number 7.
    ASSERT_TRUE(AccountStore(t.db()).deleteCustomer(QStringLiteral("7")));
    t.addCustomer(QStringLiteral("7"), QStringLiteral("Yeni Müşteri"), QStringLiteral("Alıcı"), 0);
    t.addMovement(QStringLiteral("7"), QDate(2026, 12, 5), 300, {});

    DeletedStore deleted(t.db());
    const auto entries = deleted.entries();
    ASSERT_TRUE(entries && entries->size() == 1);
    QString error;
    // restoreCustomer refuses and names the number's new holder in the error.
    EXPECT_FALSE(deleted.restoreCustomer(entries->first().id, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("7 numarası bu arada başka bir müşteriye verilmiş (Yeni Müşteri)")))
        << error.toStdString();
    // Nothing moved: only the new customer and its one movement are live.
    EXPECT_EQ(number(t, QStringLiteral("SELECT count(*) FROM musteriler")), 1);
    EXPECT_EQ(number(t, QStringLiteral("SELECT count(*) FROM veresiye")), 1);
    // counts() still reports the movement kept with the deleted customer, though entries() lists
    // the customer alone.
    EXPECT_EQ(deleted.counts()->customers, 1);
    EXPECT_EQ(deleted.counts()->movements, 1);
}

// A ledger made before deleted rows were kept gains their tables once, whatever its format number says.
TEST_P(DeletedRows, ALedgerWithoutTheDeletedTablesGainsThemOnce)
{
    test::TestDatabase t(GetParam());
    t.addCustomer(QStringLiteral("1"), QStringLiteral("Ayşe"), QStringLiteral("Alıcı"), 100);
    // Dropping both tables gives the shape of an older ledger, which needsUpgrade must detect.
    ASSERT_TRUE(t.db().exec(QStringLiteral("DROP TABLE silinen_hareketler")));
    ASSERT_TRUE(t.db().exec(QStringLiteral("DROP TABLE silinen_musteriler")));
    ASSERT_TRUE(schema::needsUpgrade(t.db()));
    QString error;
    ASSERT_TRUE(schema::upgrade(t.db(), &error)) << error.toStdString();
    EXPECT_FALSE(schema::needsUpgrade(t.db()));
    ASSERT_TRUE(AccountStore(t.db()).deleteCustomer(QStringLiteral("1"), &error)) << error.toStdString();
    EXPECT_EQ(DeletedStore(t.db()).counts()->customers, 1);
    // A second upgrade keeps the existing tables and their row, so the count stays 1.
    ASSERT_TRUE(schema::upgrade(t.db(), &error)) << error.toStdString();
    EXPECT_EQ(DeletedStore(t.db()).counts()->customers, 1);
}

// A backup with the deleted tables (and rows in them) and one made before they existed both restore.
TEST(DeletedRowsBackup, TheRestoreCheckTakesABackupWithAndWithoutTheDeletedTables)
{
    // Built without an engine argument; its file's path and folder are handed to the backup check.
    test::TestDatabase t;
    ASSERT_TRUE(t.db().exec(QStringLiteral("INSERT INTO \"User\" (Username, Password) VALUES ('ADMIN', 'x')")));
    t.addCustomer(QStringLiteral("1"), QStringLiteral("Ayşe"), QStringLiteral("Alıcı"), 100);
    t.addCustomer(QStringLiteral("2"), QStringLiteral("Berk"), QStringLiteral("Alıcı"), 100);
    t.addMovement(QStringLiteral("2"), QDate(2026, 12, 1), 100, {});
    // Customer 2 goes with its one movement, so the "with" run checks both deleted tables holding
    // rows.
    ASSERT_TRUE(AccountStore(t.db()).deleteCustomer(QStringLiteral("2")));
    // Closes the file before inspecting it and reopens it afterwards, so the test can keep writing
    // to it; label tells the two runs apart in failure output.
    const auto restores = [&](const QString& label) {
        t.close();
        const DatabaseCheck::Result result = DatabaseCheck::inspect(t.path());
        EXPECT_TRUE(result.usable()) << label.toStdString() << ": "
                                     << result.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(result.missingObjects.isEmpty()) << label.toStdString();
        QString error;
        EXPECT_TRUE(DatabaseCheck::restorable(t.path(), t.folder(), QDate(2026, 12, 11), &error))
            << label.toStdString() << ": " << error.toStdString();
        t.reopen();
    };
    restores(QStringLiteral("with"));
    ASSERT_TRUE(t.db().exec(QStringLiteral("DROP TABLE silinen_hareketler")));
    ASSERT_TRUE(t.db().exec(QStringLiteral("DROP TABLE silinen_musteriler")));
    // Same checks on the file after both deleted tables are gone.
    restores(QStringLiteral("without"));
}

// The list is read a page at a time: every run, from the top or bottom or after or before any entry and with any
// skip, is the same stretch of the list as a whole read gives, ties on the moment and on the id included.
TEST_P(DeletedRows, EveryWindowIsTheSameStretchAsTheWholeList)
{
    test::TestDatabase t(GetParam());
    t.addCustomer(QStringLiteral("1"), QStringLiteral("Ayşe"), QStringLiteral("Alıcı"), 0);
    const QString a = QStringLiteral("2026-12-01 10:00:00");
    const QString b = QStringLiteral("2026-12-02 09:00:00");
    // (id, moment) of deleted customers, and (id, moment, customer kept with) of deleted movements: customer 3
    // and movement 3 share a moment, movements 5 and 6 are kept with customers and not listed themselves, and a
    // movement of number 9 (deleted since) shows the name it was deleted under.
    const struct
    {
        qint64 id;
        QVariant moment;
    } customers[] = {{1, a}, {2, b}, {3, b}, {4, QVariant(QMetaType::fromType<QString>())}};
    for (const auto& c : customers) {
        // mus_kodu is id + 8, so customer 1 had number "9", the number movement 9 uses.
        ASSERT_TRUE(t.db().exec(QStringLiteral("INSERT INTO silinen_musteriler (id, mus_kodu, MusteriFirma, Silinme) "
                                               "VALUES (?, ?, ?, ?)"),
                                {c.id, QString::number(c.id + 8), QStringLiteral("Eski %1").arg(c.id), c.moment}));
    }
    const struct
    {
        qint64 id;
        QVariant moment;
        QVariant keptWith;
    } movements[] = {{1, b, {}}, {2, a, {}}, {3, b, {}}, {4, a, {}},
                     {5, b, 2},  {6, a, 3},  {7, b, {}}, {8, QVariant(QMetaType::fromType<QString>()), {}},
                     {9, a, {}}};
    for (const auto& m : movements) {
        // Eklenen is 100 × id. keptWith is cast to BIGINT, and a null qint64 variant gives NULL
        // for movements deleted alone.
        ASSERT_TRUE(t.db().exec(
            QStringLiteral("INSERT INTO silinen_hareketler (id, mus_kodu, Aciklama, Eklenen, silinen_musteri, Silinme) "
                           "VALUES (?, ?, ?, ?, CAST(? AS BIGINT), ?)"),
            {m.id, m.id == 9 ? QStringLiteral("9") : QStringLiteral("1"), QStringLiteral("h%1").arg(m.id), 100 * m.id,
             m.keptWith.isValid() ? m.keptWith : QVariant(QMetaType::fromType<qint64>()), m.moment}));
    }
    DeletedStore store(t.db());
    // Short label such as "c3" or "m7", so whole lists compare as strings.
    const auto tag = [](const DeletedEntry& e) {
        return (e.kind == DeletedEntry::Kind::Customer ? QStringLiteral("c") : QStringLiteral("m"))
            + QString::number(e.id);
    };
    const auto tags = [&](const QVector<DeletedEntry>& entries) {
        QStringList result;
        for (const DeletedEntry& e : entries)
            result << tag(e);
        return result;
    };
    const auto all = store.entries();
    ASSERT_TRUE(all);
    const QStringList whole = tags(*all);
    // Worked order: newest moment first (b, then a, NULL last). On a shared moment the higher id
    // comes first, and c3 precedes m3 on the same id. m5 and m6 are absent because they are kept
    // with c2 and c3.
    EXPECT_EQ(whole.join(QLatin1Char(' ')), QStringLiteral("m7 c3 m3 c2 m1 m9 m4 m2 c1 m8 c4"));
    EXPECT_EQ(store.entryCount(), whole.size());
    // all->at(3) is c2; its count of 1 and amount of 500 come from m5 (100 × 5).
    const DeletedEntry& c2 = all->at(3);
    EXPECT_EQ(c2.movementCount, 1);
    EXPECT_EQ(c2.amount, 500);
    EXPECT_EQ(all->at(5).customerName, QStringLiteral("Eski 1")); // number 9 was deleted customer 1's
    // all->at(4) is m1, whose number "1" belongs to live customer Ayşe; its amount is its Eklenen,
    // 100.
    EXPECT_EQ(all->at(4).customerName, QStringLiteral("Ayşe"));
    EXPECT_EQ(all->at(4).amount, 100);

    const qint64 n = whole.size();
    for (qint64 skip : {0, 1, 3}) {
        for (qint64 limit : {1, 4}) {
            // Clamps both ends into [0, n] and keeps the length from going negative, so a window
            // runs off either end cleanly. With n = 11, Bottom skip 3 limit 4 is slice(4, 8) = m1
            // m9 m4 m2, and Before the second entry with skip 0 limit 4 is slice(-3, 1) = m7
            // alone.
            const auto slice = [&](qint64 from, qint64 to) {
                return whole.mid(std::clamp<qint64>(from, 0, n),
                                 std::max<qint64>(0, std::clamp<qint64>(to, 0, n) - std::clamp<qint64>(from, 0, n)));
            };
            // Top skips from the start, then takes up to limit entries.
            EXPECT_EQ(tags(store.entries({ReadFrom::Top, {}, skip, limit})), slice(skip, skip + limit));
            // Bottom counts back from the end, yet the page still comes in list order.
            EXPECT_EQ(tags(store.entries({ReadFrom::Bottom, {}, skip, limit})), slice(n - skip - limit, n - skip));
            for (qint64 i = 0; i < n; ++i) {
                const DeletedEntry& anchor = all->at(i);
                // After the entry at i starts at i + 1, so after the last entry the page is empty.
                EXPECT_EQ(tags(store.entries({ReadFrom::After, anchor, skip, limit})),
                          slice(i + 1 + skip, i + 1 + skip + limit))
                    << "after " << tag(anchor).toStdString() << " skip " << skip << " limit " << limit;
                // Before the entry at i ends just above it, so before the first entry the page is
                // empty.
                EXPECT_EQ(tags(store.entries({ReadFrom::Before, anchor, skip, limit})),
                          slice(i - skip - limit, i - skip))
                    << "before " << tag(anchor).toStdString() << " skip " << skip << " limit " << limit;
            }
        }
    }
}
