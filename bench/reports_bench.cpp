// SPDX-License-Identifier: GPL-3.0-or-later
// The printed reports on a large ledger: 10,000 customers, one customer with 10,000 movements and one with
// 2,000 movements of long descriptions, laid out and written to PDF, and the preview opened (report filled, pages laid
// out and painted into the preview). Run: build/bench/reports_bench
#include "data/clock.h"
#include "data/dateformat.h"
#include "data/turkishtext.h"
#include "reports/printedreports.h"
#include "reports/reportpreview.h"
#include "testdatabase.h"

#include "benchmain.h"
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace zelvora;

namespace {

// Used both as the number of customers and as the number of movements of customer kCode.
constexpr int kRows = 10000;
const QString kCode = QStringLiteral("42");
// A customer whose every movement has a 300-character description, printed over several lines.
const QString kLongCode = QStringLiteral("43");
// Every long-description movement is a single text of exactly 300 characters.
constexpr int kLongRows = 2000;

test::TestDatabase& ledger()
{
    // Built once and never freed. The fixed seed 7 and fixed date give every run the same rows.
    static test::TestDatabase* t = [] {
        auto* db = new test::TestDatabase;
        QRandomGenerator random(7);
        const QDate today(2026, 12, 9);
        ScopedTransaction transaction(db->db());
        Statement customer = db->db().prepare(QStringLiteral(
            "INSERT INTO musteriler (mus_kodu, MusteriFirma, Turu, Bakiye, Sonislem, Gun, sira_anahtari, "
            "arama_anahtari) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        // A customer's last-movement date is today minus a random 0–399 days, and Gun stores that
        // offset as a negative number. About one in four customers is "Satıcı".
        for (int i = 1; i <= kRows; ++i) {
            const QString name = QStringLiteral("ŞAHİN GÜLEÇ TİCARET %1").arg(random.bounded(1000000));
            const int days = random.bounded(400);
            Database::runWith(customer,
                              {QString::number(i), name,
                               random.bounded(4) == 0 ? QStringLiteral("Satıcı") : QStringLiteral("Alıcı"),
                               qint64(random.bounded(2000000)), dates::isoDate(today.addDays(-days)), -days,
                               turkish::sortKey(name), turkish::searchKey(name)});
        }
        Statement movement = db->db().prepare(
            QStringLiteral("INSERT INTO veresiye (mus_kodu, Tarih, Saat, Aciklama, Miktar, Birim, KDV, Eklenen, "
                           "Odenen) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // About two thirds of the movements are credits, with quantity, tax factor and added
        // amount. The rest are "Tahsilat" with only a paid amount. Dates fall within 2,000 days
        // before today.
        for (int i = 0; i < kRows; ++i) {
            const bool credit = random.bounded(3) != 0;
            // Hours and minutes are zero-padded to two digits, so 9 and 5 give "09:05:00".
            Database::runWith(movement,
                              {kCode, dates::isoDate(today.addDays(-random.bounded(2000))),
                               QStringLiteral("%1:%2:00")
                                   .arg(random.bounded(24), 2, 10, QLatin1Char('0'))
                                   .arg(random.bounded(60), 2, 10, QLatin1Char('0')),
                               credit ? QStringLiteral("ÇAY ŞEKER İĞNE %1").arg(i) : QStringLiteral("Tahsilat"),
                               credit ? QVariant(2.5) : QVariant(), QStringLiteral("Kg"),
                               credit ? QVariant(1.18) : QVariant(),
                               credit ? QVariant(qint64(random.bounded(100000))) : QVariant(),
                               credit ? QVariant() : QVariant(qint64(random.bounded(100000)))});
        }
        // The word list is 69 characters long; five copies give 345, and left(300) cuts that to
        // exactly 300.
        const QString words = QStringLiteral("ÇAY ŞEKER UN YAĞ PİRİNÇ MAKARNA BULGUR NOHUT MERCİMEK FASULYE PEYNİR ");
        // Dated one per day back from today, with added amounts 100 + i.
        for (int i = 0; i < kLongRows; ++i)
            Database::runWith(movement,
                              {kLongCode, dates::isoDate(today.addDays(-i)), QStringLiteral("12:00:00"),
                               words.repeated(5).left(300), QVariant(1.0), QStringLiteral("Ad"), QVariant(),
                               QVariant(qint64(100 + i)), QVariant()});
        transaction.commit();
        return db;
    }();
    return *t;
}

// Holds every PDF the benchmarks write and is shared by all of them; QTemporaryDir removes it when
// the static is destroyed at exit.
QTemporaryDir& output()
{
    static QTemporaryDir dir;
    return dir;
}

// The three total strings are fixed texts passed to the report as given.
void prepareList(CustomerListReport& list)
{
    list.prepare(ledger().db(), Clock::today(), QStringLiteral("1.000,00"), QStringLiteral("2.000,00"),
                 QStringLiteral("-1.000,00"));
}

void prepareStatement()
{
    AccountStatementReport::instance().prepare(ledger().db(), kCode, QStringLiteral("ŞAHİN / 42 - ( Alıcı )"),
                                               QStringLiteral("1,00"), QStringLiteral("2,00"), QStringLiteral("-1,00"));
}

// The preview closes as soon as its event loop runs, that is when it stands laid out and painted.
void openPreviewAndClose(const std::function<void()>& open)
{
    // The zero-delay timer is queued before the preview opens, so it fires inside the dialog's
    // modal event loop. If the active modal widget is not a QPrintPreviewDialog, nothing is
    // closed.
    QTimer::singleShot(0, [] {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget()))
            preview->reject();
    });
    open();
}

void CustomerList10kToPdf(benchmark::State& state)
{
    // Calling ledger() before the loop keeps the one-time fill out of every timed iteration.
    ledger();
    CustomerListReport list;
    for (auto _ : state) {
        prepareList(list);
        list.report().writePdf(output().filePath(QStringLiteral("liste.pdf")));
    }
    // The page count is taken after the loop by paginating once more, outside the timed
    // iterations.
    state.counters["pages"] = double(list.report().paginate().size());
}
BENCHMARK(CustomerList10kToPdf)->Unit(benchmark::kMillisecond);

// The share of reading and formatting the rows, without painting.
void CustomerList10kRead(benchmark::State& state)
{
    ledger();
    CustomerListReport list;
    // Only the reading and formatting in prepare is timed, with no PDF written.
    for (auto _ : state)
        prepareList(list);
}
BENCHMARK(CustomerList10kRead)->Unit(benchmark::kMillisecond);

void Statement10kToPdf(benchmark::State& state)
{
    ledger();
    for (auto _ : state) {
        prepareStatement();
        AccountStatementReport::instance().report().writePdf(output().filePath(QStringLiteral("cari.pdf")));
    }
    state.counters["pages"] = double(AccountStatementReport::instance().report().paginate().size());
}
BENCHMARK(Statement10kToPdf)->Unit(benchmark::kMillisecond);

// Every row wraps: the cost of breaking long texts into lines.
void StatementLongDescriptions2kToPdf(benchmark::State& state)
{
    ledger();
    // The shared report instance is prepared again on each iteration, replacing the previous
    // contents.
    AccountStatementReport& statement = AccountStatementReport::instance();
    for (auto _ : state) {
        statement.prepare(ledger().db(), kLongCode, QStringLiteral("ŞAHİN / 43 - ( Alıcı )"), QStringLiteral("1,00"),
                          QStringLiteral("2,00"), QStringLiteral("-1,00"));
        statement.report().writePdf(output().filePath(QStringLiteral("uzun.pdf")));
    }
    state.counters["pages"] = double(statement.report().paginate().size());
}
BENCHMARK(StatementLongDescriptions2kToPdf)->Unit(benchmark::kMillisecond);

void CustomerList10kPreviewOpen(benchmark::State& state)
{
    ledger();
    CustomerListReport list;
    for (auto _ : state)
        openPreviewAndClose([&] {
            prepareList(list);
            // The preview opens without a parent widget, then closes through the queued timer set
            // up by openPreviewAndClose.
            list.preview(nullptr);
        });
}
BENCHMARK(CustomerList10kPreviewOpen)->Unit(benchmark::kMillisecond);

void Statement10kPreviewOpen(benchmark::State& state)
{
    ledger();
    for (auto _ : state)
        openPreviewAndClose([&] {
            prepareStatement();
            // The statement report is prepared and previewed through the same shared instance that
            // Statement10kToPdf uses.
            AccountStatementReport::instance().preview(nullptr);
        });
}
BENCHMARK(Statement10kPreviewOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zelvora::bench::run(argc, argv);
}
