// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database.h"
#include "testdatabase.h"
#include "waiting.h"

#include <gtest/gtest.h>
#include <optional>

using namespace zelvora;

namespace {

const QString kNameOf = QStringLiteral("SELECT MusteriFirma FROM musteriler WHERE mus_kodu = ?");
const QString kInsert = QStringLiteral("INSERT INTO musteriler (mus_kodu, MusteriFirma) VALUES (?, ?)");

void addCustomers(const Database& db)
{
    for (const auto& [code, name] : {std::pair {"1", "Ayşe"}, {"2", "Bülent"}, {"3", "Cemil"}})
        ASSERT_TRUE(db.exec(kInsert, {QString::fromUtf8(code), QString::fromUtf8(name)}));
}

class StatementTest : public test::EngineTest
{
protected:
    void SetUp() override { addCustomers(t.db()); }
    QString nameOf(const QString& code) const { return t.db().scalar(kNameOf, {code}).toString(); }

    test::TestDatabase t {GetParam()};
};

TEST_P(StatementTest, TheSameStatementRunAgainReadsItsOwnValuesEachTime)
{
    for (const auto& [code, name] : {std::pair {"2", "Bülent"}, {"1", "Ayşe"}, {"3", "Cemil"}, {"2", "Bülent"}})
        EXPECT_EQ(nameOf(QString::fromUtf8(code)), QString::fromUtf8(name));
    EXPECT_FALSE(t.db().scalar(kNameOf, {QStringLiteral("9")}).isValid()); // no row
}

TEST_P(StatementTest, TwoHoldersOfTheSameSqlNeverShareOneStatement)
{
    ASSERT_EQ(nameOf(QStringLiteral("2")), QStringLiteral("Bülent")); // one given back to take again
    // The second is asked for while the first is still held: each keeps its own values and rows.
    Statement first = t.db().prepare(kNameOf);
    first.addBindValue(QStringLiteral("1"));
    Statement second = t.db().prepare(kNameOf);
    second.addBindValue(QStringLiteral("3"));
    ASSERT_TRUE(Database::run(first)) << Database::errorText(first).toStdString();
    ASSERT_TRUE(first.next());
    EXPECT_EQ(first.value(0).toString(), QStringLiteral("Ayşe"));
    first.finish();
    ASSERT_TRUE(Database::run(second)) << Database::errorText(second).toStdString();
    ASSERT_TRUE(second.next());
    EXPECT_EQ(second.value(0).toString(), QStringLiteral("Cemil"));

    // A statement moved on is given back once, by its last holder.
    std::optional<Statement> moved(std::move(first));
    moved.reset();
    EXPECT_EQ(nameOf(QStringLiteral("2")), QStringLiteral("Bülent"));
}

TEST_P(StatementTest, AStatementThatFailedIsNotHandedOutAgain)
{
    QString error;
    EXPECT_LT(t.db().execCount(kInsert, {QStringLiteral("1"), QStringLiteral("Yine Ayşe")}, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(t.db().execCount(kInsert, {QStringLiteral("4"), QStringLiteral("Derya")}, &error), 1)
        << error.toStdString();
    EXPECT_EQ(nameOf(QStringLiteral("4")), QStringLiteral("Derya"));
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementTest, test::kEngines, test::engineName);

// On a server a repeated statement is prepared once per connection: one round trip (EXECUTE) instead of three.
class ServerStatementTest : public ::testing::Test
{
protected:
    void SetUp() override { addCustomers(t.db()); }
    int prepared(const QString& sql) const
    {
        return t.db()
            .scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE ?"),
                    {QStringLiteral("%") + sql.left(sql.indexOf(QLatin1Char('?'))) + QStringLiteral("%")})
            .toInt();
    }

    test::TestDatabase t {Engine::PostgreSQL};
};

TEST_F(ServerStatementTest, ARepeatedStatementIsPreparedOnceAndKeptAcrossTransactions)
{
    for (int i = 0; i < 3; ++i) {
        ScopedTransaction tx(t.db());
        ASSERT_TRUE(tx.isActive());
        EXPECT_FALSE(t.db().scalar(kNameOf, {QString::number(i + 1)}).isNull());
        // Kept also when the transaction is rolled back: the server does not undo a PREPARE.
        if (i != 1) {
            ASSERT_TRUE(tx.commit());
        }
    }
    EXPECT_EQ(prepared(kNameOf), 1);
    {
        // Held twice at once: two statements, both kept afterwards.
        Statement first = t.db().prepare(kNameOf);
        Statement second = t.db().prepare(kNameOf);
        EXPECT_EQ(prepared(kNameOf), 2);
    }
    EXPECT_FALSE(t.db().scalar(kNameOf, {QStringLiteral("1")}).isNull());
    EXPECT_EQ(prepared(kNameOf), 2);
}

TEST_F(ServerStatementTest, AfterTheLinkWentKeptStatementsArePreparedAgainOnTheNewOne)
{
    ASSERT_TRUE(t.db().scalar(kNameOf, {QStringLiteral("1")}).isValid());
    ASSERT_EQ(prepared(kNameOf), 1);
    const auto observer = t.openAnother();
    const qint64 pid = t.db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    ASSERT_TRUE(observer->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
    ZV_WAIT_EQ(observer->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {pid}).toInt(),
               0);

    // The kept statement fails with the link; the next one connects again and prepares afresh.
    EXPECT_FALSE(t.db().scalar(kNameOf, {QStringLiteral("1")}).isValid());
    ASSERT_TRUE(t.db().isLost());
    ZV_WAIT_UNTIL(t.db().scalar(QStringLiteral("SELECT 1")).isValid());
    EXPECT_EQ(t.db().scalar(kNameOf, {QStringLiteral("2")}).toString(), QStringLiteral("Bülent"));
    EXPECT_EQ(t.db().scalar(kNameOf, {QStringLiteral("3")}).toString(), QStringLiteral("Cemil"));
    EXPECT_EQ(prepared(kNameOf), 1);
}

} // namespace
