// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's CSV export of 1,000,000 movements (10,000 customers with 100 movements each; every
// third a credit sale with quantity, unit and tax factor) and of the 10,000 customers, into /tmp.
#include "cli/csvexport.h"
#include "data/turkishtext.h"
#include "testdatabase.h"

#include "benchmain.h"
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <memory>

using namespace zelvora;

namespace {

// Each customer gets kMovementsEach movements, so the movement export expects 10,000 × 100 =
// 1,000,000 rows.
constexpr int kCustomers = 10000;
constexpr int kMovementsEach = 100;

// Set by main's setup callback before the benchmarks run and cleared by its teardown; Export reads
// the file's path and folder from it.
test::TestDatabase* g_database = nullptr;

// Each iteration exports into the same file in the database's folder, overwriting it. A failed
// export, or a row count other than expectedRows, skips the benchmark with the export's own error
// text, or "wrong row count" when that text is empty.
void Export(benchmark::State& state, cli::ExportKind kind, qint64 expectedRows)
{
    const QString target = QDir(g_database->folder()).filePath(QStringLiteral("disari.csv"));
    qint64 rows = 0;
    for (auto _ : state) {
        QString error;
        if (!cli::exportCsv(g_database->path(), kind, target, &error, &rows) || rows != expectedRows)
            state.SkipWithError(error.isEmpty() ? "wrong row count" : qPrintable(error));
    }
    // rows holds the count from the last iteration only; the file size is read before the file is
    // removed.
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["megabytes"] = static_cast<double>(QFileInfo(target).size()) / (1024 * 1024);
    QFile::remove(target);
}

void ExportMovements(benchmark::State& state)
{
    // The product is taken in qint64 so 10,000 × 100 cannot overflow int arithmetic.
    Export(state, cli::ExportKind::Movements, qint64(kCustomers) * kMovementsEach);
}

void ExportCustomers(benchmark::State& state)
{
    Export(state, cli::ExportKind::Customers, kCustomers);
}

BENCHMARK(ExportMovements)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportCustomers)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void fill(test::TestDatabase& database)
{
    Database& db = database.db();
    // The names are cycled by customer number and carry Turkish letters, a double quote and a
    // semicolon, so exported fields contain characters a CSV writer must quote or encode.
    const QStringList names {QStringLiteral("Ayşe"), QStringLiteral("Çiğdem"), QStringLiteral("İsmail"),
                             QStringLiteral("Oğuz \"Bakkal\""), QStringLiteral("Şükrü; Ortak")};
    // All 10,000 customer inserts and 1,000,000 movement inserts go into one transaction.
    db.exec(QStringLiteral("BEGIN"));
    Statement customer = db.prepare(QStringLiteral(
        "INSERT INTO musteriler (mus_kodu, MusteriFirma, Turu, Bakiye, Sonislem, sira_anahtari, arama_anahtari) "
        "VALUES (?, ?, 'Alıcı', ?, '2009-03-05', ?, ?)"));
    Statement movement = db.prepare(
        QStringLiteral("INSERT INTO veresiye (mus_kodu, Tarih, Saat, Aciklama, Miktar, Birim, KDV, Eklenen, Odenen) "
                       "VALUES (?, '2009-03-05', '14:05:09', ?, ?, ?, ?, ?, ?)"));
    for (int c = 1; c <= kCustomers; ++c) {
        const QString code = QString::number(c);
        // Customer 7 gets names[7 % 5] = "İsmail 7" and a balance of 7 × 1234 = 8638.
        const QString name = names.at(c % names.size()) + QLatin1Char(' ') + code;
        Database::runWith(customer, {code, name, c * 1234, turkish::sortKey(name), turkish::searchKey(name)});
        for (int m = 0; m < kMovementsEach; ++m) {
            // Movements with m % 3 == 0 are payments (m = 0, 3, …, 99: 34 of 100). The other 66
            // are sales with quantity, unit, tax factor and added amount, and a null paid amount;
            // payments are the reverse.
            const bool sale = m % 3 != 0;
            Database::runWith(movement,
                              {code, sale ? QStringLiteral("Un, 5 kg") : QStringLiteral("Ödeme"),
                               sale ? QVariant(2.5) : QVariant(), sale ? QStringLiteral("Kg") : QVariant(),
                               sale ? QVariant(1.18) : QVariant(), sale ? QVariant(123456) : QVariant(),
                               sale ? QVariant() : QVariant(50000)});
        }
    }
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    // Set before any test database is made, so temporary locations taken from TMPDIR fall under
    // /tmp.
    qputenv("TMPDIR", "/tmp");
    std::unique_ptr<test::TestDatabase> database;
    return zelvora::bench::run(
        argc, argv,
        [&] {
            // The database is built and filled once for all benchmarks, then closed; each export
            // opens it again from its path.
            database = std::make_unique<test::TestDatabase>();
            g_database = database.get();
            fill(*database);
            database->close();
        },
        [&] {
            // The global is cleared before the database it points to is destroyed.
            g_database = nullptr;
            database.reset();
        });
}
