// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/customerstore.h"
#include "data/database.h"
#include "data/installedversion.h"
#include "data/turkishtext.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using namespace zelvora;

namespace {

// Names of the rows the store gives for a query, in the order the store returns them.
QStringList names(const CustomerStore& store, const CustomerListQuery& query)
{
    QStringList result;
    for (const CustomerListRow& row : store.rows(query, 0, 1000))
        result << row.musteriFirma;
    return result;
}

// Three fixture types, each instantiated over the engine list below, so every case runs once per
// database engine.
class CustomerListTest : public test::EngineTest
{
};
class DayCountTest : public test::EngineTest
{
};
class InstalledVersionTest : public test::EngineTest
{
};
INSTANTIATE_TEST_SUITE_P(Engines, CustomerListTest, test::kEngines, test::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, DayCountTest, test::kEngines, test::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, InstalledVersionTest, test::kEngines, test::engineName);

} // namespace

// Turkish letter order puts C before Ç, G before Ğ, ı before İ, O before Ö, S before Ş and U
// before Ü, digits before letters, and letter case never changes the order.
TEST_P(CustomerListTest, TurkishOrderIgnoresLetterCase)
{
    test::TestDatabase t(GetParam());
    const QStringList added
        = {QStringLiteral("Şule"),   QStringLiteral("selim"), QStringLiteral("Çetin"),    QStringLiteral("cemal"),
           QStringLiteral("İsmail"), QStringLiteral("ılgaz"), QStringLiteral("Ğ Market"), QStringLiteral("gül"),
           QStringLiteral("Zeki"),   QStringLiteral("Ömer"),  QStringLiteral("osman"),    QStringLiteral("Ümit"),
           QStringLiteral("ufuk"),   QStringLiteral("Ali"),   QStringLiteral("123 Ltd")};
    for (int i = 0; i < added.size(); ++i)
        t.addCustomer(QString::number(i + 1), added.at(i));
    CustomerStore store(t.db());
    // The sort keys are filled before any list is read.
    ASSERT_TRUE(store.refreshNameKeys());
    EXPECT_EQ(names(store, CustomerListQuery::allByName()),
              (QStringList {QStringLiteral("123 Ltd"), QStringLiteral("Ali"), QStringLiteral("cemal"),
                            QStringLiteral("Çetin"), QStringLiteral("gül"), QStringLiteral("Ğ Market"),
                            QStringLiteral("ılgaz"), QStringLiteral("İsmail"), QStringLiteral("osman"),
                            QStringLiteral("Ömer"), QStringLiteral("selim"), QStringLiteral("Şule"),
                            QStringLiteral("ufuk"), QStringLiteral("Ümit"), QStringLiteral("Zeki")}));
    // tableOrder gives the rows in the order they were inserted.
    EXPECT_EQ(names(store, CustomerListQuery::tableOrder()), added);
}

TEST_P(CustomerListTest, PrefixSearchFoldsTurkishLettersAndCase)
{
    test::TestDatabase t(GetParam());
    t.addCustomer(QStringLiteral("1"), QStringLiteral("AHMET"));
    t.addCustomer(QStringLiteral("2"), QStringLiteral("Ahşap"));
    t.addCustomer(QStringLiteral("3"), QStringLiteral("ÇİĞDEM"));
    t.addCustomer(QStringLiteral("4"), QStringLiteral("ALİ"));
    t.addCustomer(QStringLiteral("5"), QStringLiteral("Ali"));
    t.addCustomer(QStringLiteral("6"), QStringLiteral("Mahmut"));
    CustomerStore store(t.db());
    store.refreshNameKeys();
    struct Case
    {
        QString typed;
        QStringList found;
    };
    // Matching is by prefix and folds case and Turkish letters: "cigdem" finds ÇİĞDEM, "ali" finds
    // both ALİ and Ali, "ah" does not find Mahmut, and "AHŞ" finds Ahşap but not AHMET.
    const Case cases[] = {
        {QStringLiteral("ah"), {QStringLiteral("AHMET"), QStringLiteral("Ahşap")}},
        {QStringLiteral("ali"), {QStringLiteral("ALİ"), QStringLiteral("Ali")}},
        {QStringLiteral("cigdem"), {QStringLiteral("ÇİĞDEM")}},
        {QStringLiteral("AHŞ"), {QStringLiteral("Ahşap")}},
        {QStringLiteral("x"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(names(store, CustomerListQuery::namePrefix(c.typed)), c.found);
        // The count for a query must agree with the number of rows it returns.
        EXPECT_EQ(store.count(CustomerListQuery::namePrefix(c.typed)), c.found.size());
    }
}

TEST_P(CustomerListTest, SearchTextIsNeverAPatternNorSql)
{
    test::TestDatabase t(GetParam());
    const QStringList stored = {QStringLiteral("O'Neil Gıda"), QStringLiteral("%50 İndirim"), QStringLiteral("_alt"),
                                QStringLiteral("*Yıldız"),     QStringLiteral("A\\B Ltd"),    QStringLiteral("Ozan"),
                                QStringLiteral("Alt Pazar"),   QStringLiteral("Bakkal")};
    for (int i = 0; i < stored.size(); ++i)
        t.addCustomer(QString::number(i + 1), stored.at(i));
    CustomerStore store(t.db());
    store.refreshNameKeys();
    struct Case
    {
        QString typed;
        QStringList found;
    };
    const Case cases[] = {
        {QStringLiteral("O'"), {QStringLiteral("O'Neil Gıda")}}, {QStringLiteral("%"), {QStringLiteral("%50 İndirim")}},
        {QStringLiteral("_"), {QStringLiteral("_alt")}},         {QStringLiteral("*"), {QStringLiteral("*Yıldız")}},
        {QStringLiteral("A\\"), {QStringLiteral("A\\B Ltd")}},   {QStringLiteral("' OR '1'='1"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(names(store, CustomerListQuery::namePrefix(c.typed)), c.found);
    }
    EXPECT_EQ(store.count(CustomerListQuery::tableOrder()), stored.size());
}

TEST_P(CustomerListTest, AccountTypeFilterComparesExactly)
{
    test::TestDatabase t(GetParam());
    t.addCustomer(QStringLiteral("1"), QStringLiteral("Berk"), QStringLiteral("Satıcı"));
    t.addCustomer(QStringLiteral("2"), QStringLiteral("Ayşe"), QStringLiteral("Alıcı"));
    t.addCustomer(QStringLiteral("3"), QStringLiteral("Arda"), QStringLiteral("Satıcı"));
    CustomerStore store(t.db());
    store.refreshNameKeys();
    EXPECT_EQ(names(store, CustomerListQuery::accountType(QStringLiteral("Satıcı"))),
              (QStringList {QStringLiteral("Arda"), QStringLiteral("Berk")}));
    EXPECT_EQ(names(store, CustomerListQuery::accountType(QStringLiteral("Alıcı"))),
              (QStringList {QStringLiteral("Ayşe")}));
}

// The UPDATE leaves the stored keys of the old name in place; only the second refreshNameKeys
// makes Adem sort first and be found by "ad".
TEST_P(CustomerListTest, NameChangedByAnotherToolSortsAgainAfterRefresh)
{
    test::TestDatabase t(GetParam());
    t.addCustomer(QStringLiteral("1"), QStringLiteral("Zafer"));
    t.addCustomer(QStringLiteral("2"), QStringLiteral("Mert"));
    CustomerStore store(t.db());
    store.refreshNameKeys();
    ASSERT_TRUE(t.db().exec(QStringLiteral("UPDATE musteriler SET MusteriFirma = 'Adem' WHERE mus_kodu = '1'")));
    store.refreshNameKeys();
    EXPECT_EQ(names(store, CustomerListQuery::allByName()),
              (QStringList {QStringLiteral("Adem"), QStringLiteral("Mert")}));
    EXPECT_EQ(names(store, CustomerListQuery::namePrefix(QStringLiteral("ad"))),
              (QStringList {QStringLiteral("Adem")}));
}

TEST_P(DayCountTest, WritesChangedRowsOnlyAndLeavesMissingDatesEmpty)
{
    test::TestDatabase t(GetParam());
    const QDate today(2026, 12, 9);
    // Dates: today, 12 days back, none, and text that is not a date.
    t.addCustomer(QStringLiteral("1"), QStringLiteral("Bugün"), QStringLiteral("Alıcı"), {}, today);
    t.addCustomer(QStringLiteral("2"), QStringLiteral("Eski"), QStringLiteral("Alıcı"), {}, today.addDays(-12));
    t.addCustomer(QStringLiteral("3"), QStringLiteral("Yeni"), QStringLiteral("Alıcı"), {}, {});
    t.addCustomer(QStringLiteral("4"), QStringLiteral("Bozuk"), QStringLiteral("Alıcı"), {}, QStringLiteral("dün"));
    CustomerStore store(t.db());
    ASSERT_TRUE(store.updateDayCounts(today));
    auto gun = [&](const char* kod) {
        return t.db().scalar(QStringLiteral("SELECT Gun FROM musteriler WHERE mus_kodu = ?"),
                             {QString::fromLatin1(kod)});
    };
    EXPECT_EQ(gun("1").toInt(), 0);
    EXPECT_EQ(gun("2").toInt(), -12);
    // A missing date and an unreadable date both leave the day count null rather than 0.
    EXPECT_TRUE(gun("3").isNull());
    EXPECT_TRUE(gun("4").isNull());

    // The next run rewrites nothing that is already right.
    EXPECT_EQ(store.staleDayCounts(today, 100), 0);
    ASSERT_TRUE(store.updateDayCounts(today));
    if (GetParam() == Engine::SQLite) {
        // SQLite's changes() counts the rows changed by the connection's last write; 0 means
        // nothing was rewritten.
        EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT changes()")).toInt(), 0);
    }
    // A day later only the two dated rows are stale: 0 becomes -1 and -12 becomes -13; the null
    // counts stay right.
    EXPECT_EQ(store.staleDayCounts(today.addDays(1), 100), 2);
    ASSERT_TRUE(store.updateDayCounts(today.addDays(1)));
    if (GetParam() == Engine::SQLite) {
        EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT changes()")).toInt(), 2);
    }
    EXPECT_EQ(store.staleDayCounts(today.addDays(1), 100), 0);
    EXPECT_EQ(gun("2").toInt(), -13);
}

TEST(Transaction, AFailedCommitLeavesNoTransactionOpen)
{
    test::TestDatabase t;
    // A second connection reading keeps the first one's COMMIT from getting its exclusive lock.
    auto reader = Database::open(t.path());
    // A zero busy timeout makes a lock conflict fail at once instead of waiting.
    ASSERT_TRUE(reader->exec(QStringLiteral("PRAGMA busy_timeout = 0")));
    ASSERT_TRUE(t.db().exec(QStringLiteral("PRAGMA busy_timeout = 0")));
    ASSERT_TRUE(reader->exec(QStringLiteral("BEGIN")));
    // In SQLite BEGIN alone takes no lock; this read is what gives the reader its shared lock.
    ASSERT_TRUE(reader->scalar(QStringLiteral("SELECT count(*) FROM musteriler")).isValid());
    {
        ScopedTransaction transaction(t.db());
        ASSERT_TRUE(transaction.isActive());
        ASSERT_TRUE(t.db().exec(QStringLiteral("UPDATE son_musterino SET musterino = 5")));
        // The commit cannot get its lock and fails; leaving the scope must then end the
        // transaction so the connection is not left inside it.
        EXPECT_FALSE(transaction.commit());
    }
    reader->exec(QStringLiteral("COMMIT"));
    // The connection is usable for a new transaction and the failed write is gone.
    ScopedTransaction next(t.db());
    EXPECT_TRUE(next.isActive());
    // 0 shows that the failed UPDATE was rolled back.
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT musterino FROM son_musterino")).toInt(), 0);
}

namespace {

// A list of n customers with names that share first letters, Turkish twins among them.
void addNamedCustomers(test::TestDatabase& t, int n)
{
    // i % 9 picks a first name and i % 97 a number, so names share first letters across C/Ç, U/Ü,
    // I/İ and O/Ö; every third customer is a Satıcı.
    const QStringList first = {QStringLiteral("Can"),   QStringLiteral("Çağrı"), QStringLiteral("Cem"),
                               QStringLiteral("Ümit"),  QStringLiteral("Umut"),  QStringLiteral("Işık"),
                               QStringLiteral("İlker"), QStringLiteral("Oya"),   QStringLiteral("Ödül")};
    // One transaction around all inserts; they are committed together at the end.
    ScopedTransaction transaction(t.db());
    for (int i = 1; i <= n; ++i)
        t.addCustomer(QString::number(i), first.at(i % first.size()) + QStringLiteral(" %1").arg(i % 97),
                      i % 3 ? QStringLiteral("Alıcı") : QStringLiteral("Satıcı"));
    transaction.commit();
}

// Rows are compared by id, so two windows match only if they hold the same customers in the same
// order.
QVector<qint64> idsOf(const QVector<CustomerListRow>& rows)
{
    QVector<qint64> ids;
    for (const CustomerListRow& row : rows)
        ids << row.id;
    return ids;
}

} // namespace

// Every way of reaching a part of the list (from the top, from the bottom, next to a row read before) reads
// the same rows as counting from the top would.
TEST_P(CustomerListTest, EveryWindowReadsTheRowsAnOffsetFromTheTopWould)
{
    test::TestDatabase t(GetParam());
    addNamedCustomers(t, 600);
    CustomerStore store(t.db());
    ASSERT_TRUE(store.refreshNameKeys());
    const QDate today(2026, 12, 9);
    using From = CustomerListWindow::From;
    for (const CustomerListQuery& query :
         {CustomerListQuery::allByName(), CustomerListQuery::tableOrder(),
          CustomerListQuery::namePrefix(QStringLiteral("c")), CustomerListQuery::namePrefix(QStringLiteral("u")),
          CustomerListQuery::accountType(QStringLiteral("Satıcı"))}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(query.kind)).arg(query.text).toStdString());
        const qint64 count = store.count(query);
        // A read of the whole list from the top is the reference every other window is checked
        // against.
        const QVector<CustomerListRow> all = store.rows(query, today, CustomerListWindow::top(0, count));
        ASSERT_EQ(all.size(), count);
        // More than 40 rows so that rows 14, 20 to 29 and 35 exist for each query.
        ASSERT_GT(count, 40);
        const auto expected = [&](qint64 from, qint64 size) { return idsOf(all.mid(from, size)); };
        // Rows 20..29 reached five ways.
        EXPECT_EQ(idsOf(store.rows(query, today, CustomerListWindow::top(20, 10))), expected(20, 10));
        // Counting from the bottom: with 200 rows, skipping 170 from the end leaves row 29 as the
        // last one read, so 10 rows give 20 to 29.
        EXPECT_EQ(idsOf(store.rows(query, today, {From::Bottom, {}, count - 30, 10})), expected(20, 10));
        // After row 14, skipping 5 passes rows 15 to 19, so the next 10 are 20 to 29; Before row
        // 35 skips 34 to 30 the same way.
        EXPECT_EQ(idsOf(store.rows(query, today, {From::After, all.at(14), 5, 10})), expected(20, 10));
        EXPECT_EQ(idsOf(store.rows(query, today, {From::Before, all.at(35), 5, 10})), expected(20, 10));
        EXPECT_EQ(idsOf(store.rows(query, today, {From::Bottom, {}, 0, 10})), expected(count - 10, 10));
        // rowOf gives an id's position in the query's order, here checked at the first, a middle
        // and the last row.
        for (const qint64 row : {qint64(0), qint64(17), count - 1})
            EXPECT_EQ(store.rowOf(query, all.at(row).id), row);
    }
    // An id from the "u" list is not in the "c" list, so rowOf answers -1.
    EXPECT_EQ(store.rowOf(CustomerListQuery::namePrefix(QStringLiteral("c")),
                          store.rows(CustomerListQuery::namePrefix(QStringLiteral("u")), 0, 1).first().id),
              -1);
}

TEST_P(CustomerListTest, APrefixWithTurkishTwinsFindsBothLettersInNameOrder)
{
    test::TestDatabase t(GetParam());
    for (const char* name : {"Çam", "Cam", "Cbm", "Çbm", "Can", "Dere", "Çan"})
        t.addCustomer(QString::fromUtf8(name), QString::fromUtf8(name));
    CustomerStore store(t.db());
    store.refreshNameKeys();
    // "ca" finds both Cam and Çam, with the C names before the Ç names as in name order; Cbm and
    // Çbm do not match.
    EXPECT_EQ(
        names(store, CustomerListQuery::namePrefix(QStringLiteral("ca"))),
        (QStringList {QStringLiteral("Cam"), QStringLiteral("Can"), QStringLiteral("Çam"), QStringLiteral("Çan")}));
    // A typed ç is folded too, so "çb" finds both Cbm and Çbm.
    EXPECT_EQ(names(store, CustomerListQuery::namePrefix(QStringLiteral("çb"))),
              (QStringList {QStringLiteral("Cbm"), QStringLiteral("Çbm")}));
}

TEST_P(DayCountTest, StaleRowsAreFoundByTheIndexAndWrittenInBatches)
{
    test::TestDatabase t(GetParam());
    const QDate today(2026, 12, 9);
    for (int i = 1; i <= 30; ++i)
        t.addCustomer(QString::number(i), QStringLiteral("M%1").arg(i), QStringLiteral("Alıcı"), {}, today.addDays(-i));
    // A date with a time, as another tool may write it: its count is right once written and stays so.
    t.addCustomer(QStringLiteral("31"), QStringLiteral("Saatli"), QStringLiteral("Alıcı"), {},
                  QStringLiteral("2026-12-01 18:30:00"));
    t.addCustomer(QStringLiteral("32"), QStringLiteral("Tarihsiz"));
    CustomerStore store(t.db());
    // Thirty dated rows plus the one with a time are stale; the customer without a date already
    // has a null count.
    EXPECT_EQ(store.staleDayCounts(today, 100), 31);
    // The second argument caps the count: with 5 the answer stops at 5.
    EXPECT_EQ(store.staleDayCounts(today, 5), 5);
    const qint64 firstId = store.idRange()->first;
    // The id range is inclusive, so first to first + 19 covers 20 rows and the call returns how
    // many it wrote.
    EXPECT_EQ(store.updateDayCountsOfIds(today, firstId, firstId + 19), 20);
    EXPECT_EQ(store.staleDayCounts(today, 100), 11);
    EXPECT_EQ(store.updateDayCountsOfIds(today, firstId + 20, firstId + 31), 11);
    // Every count in range is right now, so nothing is written.
    EXPECT_EQ(store.updateDayCountsOfIds(today, firstId, firstId + 31), 0);
    EXPECT_EQ(store.staleDayCounts(today, 100), 0);
    const auto gun = [&](const char* kod) {
        return t.db().scalar(QStringLiteral("SELECT Gun FROM musteriler WHERE mus_kodu = ?"),
                             {QString::fromLatin1(kod)});
    };
    EXPECT_EQ(gun("7").toInt(), -7);
    EXPECT_EQ(gun("31").toInt(), -7); // 18:30 rounds to the next day
    EXPECT_TRUE(gun("32").isNull());

    // A day count written by an account window from another date is stale again; another tool's wrong value
    // for a customer without a date too.
    t.db().exec(QStringLiteral("UPDATE musteriler SET Gun = -2 WHERE mus_kodu IN ('3', '31')"));
    t.db().exec(QStringLiteral("UPDATE musteriler SET Gun = 4 WHERE mus_kodu = '32'"));
    // Three stale rows: the two above and customer 32, whose count must be null while it has no
    // date.
    EXPECT_EQ(store.staleDayCounts(today, 100), 3);
    ASSERT_TRUE(store.updateDayCounts(today));
    EXPECT_EQ(gun("3").toInt(), -3);
    EXPECT_TRUE(gun("32").isNull());
    // The next day every dated row is stale; a range of ids is rewritten in one go, the rest stays stale.
    EXPECT_EQ(store.staleDayCounts(today.addDays(1), 100), 31);
    const auto ids = store.idRange();
    ASSERT_TRUE(ids);
    // 32 rows inserted one after another span 31 ids here.
    EXPECT_EQ(ids->second - ids->first, 31);
    EXPECT_EQ(store.updateDayCountsOfIds(today.addDays(1), ids->first, ids->first + 9), 10);
    EXPECT_EQ(store.staleDayCounts(today.addDays(1), 100), 21);
    // Customer 1 is in the rewritten range and now has -2 for the next day.
    EXPECT_EQ(gun("1").toInt(), -2);
    // The list shows the count for the day asked for, whatever is stored.
    EXPECT_EQ(store.rows(CustomerListQuery::tableOrder(), today.addDays(1), CustomerListWindow::top(6, 1)).first().gun,
              -8);
}

TEST_P(CustomerListTest, NameKeysAreFilledInBatches)
{
    test::TestDatabase t(GetParam());
    for (int i = 1; i <= 7; ++i)
        t.addCustomer(QString::number(i), QStringLiteral("Şule %1").arg(i));
    CustomerStore store(t.db());
    EXPECT_EQ(store.missingNameKeys(100), 7);
    // after is a cursor: fillNameKeys moves it past the rows it filled, so each call continues
    // where the last one ended.
    qint64 after = std::numeric_limits<qint64>::min();
    EXPECT_EQ(store.fillNameKeys(3, &after), 3);
    EXPECT_EQ(store.missingNameKeys(100), 4);
    EXPECT_EQ(store.fillNameKeys(100, &after), 4);
    EXPECT_EQ(store.fillNameKeys(100, &after), 0);
    EXPECT_EQ(store.missingNameKeys(100), 0);
    // The search key upper-cases and folds the Turkish letter: Şule 5 becomes SULE 5.
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT arama_anahtari FROM musteriler WHERE mus_kodu = '5'")).toString(),
              QStringLiteral("SULE 5"));
    // An empty name gets empty keys, not missing ones: it is not read again and again.
    t.addCustomer(QStringLiteral("8"), QStringLiteral(""));
    ASSERT_TRUE(store.refreshNameKeys());
    EXPECT_EQ(store.missingNameKeys(100), 0);
}

// Rows written by another tool wait for their keys; a search meanwhile must find them too, page by page, and
// the count must agree with the rows (the same customers as after the fill, keyless ones first).
TEST_P(CustomerListTest, ASearchFindsRowsStillWithoutKeys)
{
    test::TestDatabase t(GetParam());
    const QStringList keyed {QStringLiteral("Uğur"), QStringLiteral("Ümit"), QStringLiteral("Ali"),
                             QStringLiteral("usta"), QStringLiteral("Şule")};
    for (int i = 0; i < keyed.size(); ++i)
        t.addCustomer(QStringLiteral("k%1").arg(i), keyed.at(i));
    CustomerStore store(t.db());
    ASSERT_TRUE(store.refreshNameKeys());
    t.addCustomer(QStringLiteral("n1"), QStringLiteral("ULUSOY"));
    t.addCustomer(QStringLiteral("n2"), QStringLiteral("şahin"));
    t.addCustomer(QStringLiteral("n3"), QStringLiteral("Ünal"));
    // A row another tool gave a sort key but no search key.
    const qint64 half = t.addCustomer(QStringLiteral("n4"), QStringLiteral("Uysal"));
    ASSERT_TRUE(t.db().exec(QStringLiteral("UPDATE musteriler SET sira_anahtari = ? WHERE id = ?"),
                            {turkish::sortKey(QStringLiteral("Uysal")), half}));
    ASSERT_GT(store.missingNameKeys(10), 0);

    struct Case
    {
        QString typed;
        QStringList sortedAfterFill;
    };
    const Case cases[] = {
        {QStringLiteral("u"),
         {QStringLiteral("Uğur"), QStringLiteral("ULUSOY"), QStringLiteral("usta"), QStringLiteral("Uysal"),
          QStringLiteral("Ümit"), QStringLiteral("Ünal")}},
        {QStringLiteral("s"), {QStringLiteral("şahin"), QStringLiteral("Şule")}},
        {QStringLiteral("uy"), {QStringLiteral("Uysal")}},
        {QStringLiteral("z"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const auto query = CustomerListQuery::namePrefix(c.typed);
        QStringList before = names(store, query);
        // Before the fill the count already matches the number of customers the search will find
        // after it.
        EXPECT_EQ(store.count(query), c.sortedAfterFill.size());
        // Page by page, each page read after the last row of the one before.
        QStringList paged;
        // Reading one row at a time, each after the last one read, must visit the same rows in the
        // same order as one read of the whole list.
        CustomerListWindow window = CustomerListWindow::top(0, 1);
        for (;;) {
            const auto rows = store.rows(query, QDate(2026, 12, 9), window);
            if (rows.isEmpty())
                break;
            paged << rows.constFirst().musteriFirma;
            window = {CustomerListWindow::From::After, rows.constFirst(), 0, 1};
        }
        EXPECT_EQ(paged, before);
        // Sorted by the program's sort key, the rows found before the fill must be the same set as
        // after it.
        std::sort(before.begin(), before.end(),
                  [](const QString& a, const QString& b) { return turkish::sortKey(a) < turkish::sortKey(b); });
        EXPECT_EQ(before, c.sortedAfterFill);
    }
    ASSERT_TRUE(store.refreshNameKeys());
    // After the fill the store returns these rows directly in that order.
    for (const Case& c : cases)
        EXPECT_EQ(names(store, CustomerListQuery::namePrefix(c.typed)), c.sortedAfterFill) << c.typed.toStdString();
}

// The keys the database fills through its registered functions are the program's own keys.
TEST_P(CustomerListTest, KeysFilledInTheDatabaseAreTheProgramsKeys)
{
    test::TestDatabase t(GetParam());
    // An empty name, pattern and quote characters and a non-Turkish letter must all get the same
    // keys as the program computes.
    const QStringList names {QStringLiteral("İĞNECİ Işık"), QStringLiteral("çöğüş"), QStringLiteral(""),
                             QStringLiteral("a%_\\*'\""), QStringLiteral("Ωmega 12")};
    for (int i = 0; i < names.size(); ++i)
        t.addCustomer(QString::number(i), names.at(i));
    ASSERT_TRUE(CustomerStore(t.db()).refreshNameKeys());
    Statement q = t.db().prepare(QStringLiteral("SELECT MusteriFirma, sira_anahtari, arama_anahtari FROM musteriler"));
    ASSERT_TRUE(Database::run(q));
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QString name = q.value(0).toString();
        SCOPED_TRACE(name.toStdString());
        // Even the empty name gets a non-null sort key.
        EXPECT_FALSE(q.value(1).isNull());
        EXPECT_EQ(q.value(1).toString(), turkish::sortKey(name));
        EXPECT_EQ(q.value(2).toString(), turkish::searchKey(name));
    }
    EXPECT_EQ(rows, names.size());
}

// An empty table gives an empty version, a row gives its value, and a dropped table gives nullopt
// with an error that names the table.
TEST_P(InstalledVersionTest, TheRecordedVersionNoneOrTheEnginesReason)
{
    test::TestDatabase t(GetParam());
    t.db().exec(QStringLiteral("DELETE FROM surum"));
    EXPECT_EQ(installedVersion(t.db()), QString());
    t.db().exec(QStringLiteral("INSERT INTO surum (surum) VALUES ('2.4.1')"));
    EXPECT_EQ(installedVersion(t.db()), QStringLiteral("2.4.1"));
    t.db().exec(QStringLiteral("DROP TABLE surum"));
    QString error;
    EXPECT_EQ(installedVersion(t.db(), &error), std::nullopt);
    EXPECT_TRUE(error.contains(QStringLiteral("surum"))) << error.toStdString();
}

// The credit limit comes with the list's row: whole kuruş, or null for none (also for a value another tool
// wrote as something other than whole kuruş).
TEST_P(CustomerListTest, RowsCarryTheCreditLimit)
{
    test::TestDatabase t(GetParam());
    for (const char* kod : {"1", "2", "3"})
        t.addCustomer(QString::fromLatin1(kod), QStringLiteral("Müşteri ") + QString::fromLatin1(kod));
    ASSERT_TRUE(t.db().exec(QStringLiteral("UPDATE musteriler SET KrediLimiti = 150000 WHERE mus_kodu = '1'")));
    if (GetParam() == Engine::SQLite) {
        // The fractional value is only written on SQLite, where the column accepts it.
        ASSERT_TRUE(t.db().exec(QStringLiteral("UPDATE musteriler SET KrediLimiti = 1500.5 WHERE mus_kodu = '3'")));
    }
    const auto rows = CustomerStore(t.db()).rows(CustomerListQuery::tableOrder(), 0, 10);
    ASSERT_EQ(rows.size(), 3);
    // Table order: customer 1 carries 150000, customer 2 has none, and customer 3's fractional
    // value is read as no limit.
    EXPECT_EQ(rows.at(0).krediLimiti.toLongLong(), 150000);
    EXPECT_TRUE(rows.at(1).krediLimiti.isNull());
    EXPECT_TRUE(rows.at(2).krediLimiti.isNull());
}
