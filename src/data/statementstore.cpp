// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/statementstore.h"

#include "data/database.h"
#include "data/dateformat.h"

#include <QSqlQuery>

namespace zelvora {

namespace {

// Writes the fixed message into *error when the caller passed one, and always returns false;
// callers use it only for that side effect and then return nullopt themselves.
bool tooLarge(QString* error)
{
    if (error)
        *error = QStringLiteral("Hesabın tutarları hesaplanamayacak kadar büyük.");
    return false;
}

// balance += added - paid, false when a step leaves 64 bits.
bool move(qint64& balance, qint64 added, qint64 paid)
{
    // The sum goes into a scratch value, so balance is changed only when both steps fit. For
    // example, balance 10, added 5 and paid 3 first gives 15, then 12, and 12 is stored.
    qint64 result = 0;
    if (__builtin_add_overflow(balance, added, &result) || __builtin_sub_overflow(result, paid, &result))
        return false;
    balance = result;
    return true;
}

} // namespace

// Builds the account statement in two reads. The first sums the customer's rows dated before first
// into carriedIn. The second walks the rows from first through last and keeps a running balance.
// For example, carriedIn 100 with rows (+50, 0) and (0, 30) gives line balances 150 and 120,
// totals 50 added and 30 paid, and a closing balance of 120.
std::optional<AccountStatement> StatementStore::statement(const QString& musKodu, const QDate& first, const QDate& last,
                                                          QString* error) const
{
    AccountStatement result;
    // ISO dates compare as text; the day after the last one bounds the range, so a stored date that carries a
    // time of day still falls on its day.
    const QString from = dates::isoDate(first);
    const QString until = dates::isoDate(last.addDays(1));

    // Rows with a NULL Tarih count as earlier than any range. They go into carriedIn and never
    // appear as lines. When no row matches, the SUMs are NULL and read as 0.
    Statement before = m_db.prepare(QStringLiteral("SELECT SUM(Eklenen), SUM(Odenen) FROM veresiye "
                                                   "WHERE mus_kodu = ? AND (Tarih IS NULL OR Tarih < ?)"));
    if (!Database::runWith(before, {musKodu, from}, error))
        return std::nullopt;
    // When no row comes back, carriedIn keeps its default.
    if (before.next() && !move(result.carriedIn, before.value(0).toLongLong(), before.value(1).toLongLong())) {
        tooLarge(error);
        return std::nullopt;
    }

    // Tarih, then Saat, then id gives the rows one fixed order, so the running balance comes out
    // the same on every read.
    Statement range = m_db.prepare(QStringLiteral("SELECT id, Tarih, Saat, Aciklama, Eklenen, Odenen FROM veresiye "
                                                  "WHERE mus_kodu = ? AND Tarih >= ? AND Tarih < ? "
                                                  "ORDER BY Tarih, Saat, id"));
    if (!Database::runWith(range, {musKodu, from, until}, error))
        return std::nullopt;
    qint64 balance = result.carriedIn;
    while (range.next()) {
        StatementLine line;
        line.id = range.value(0).toLongLong();
        line.tarih = range.value(1).toString();
        line.saat = range.value(2).toString();
        line.aciklama = range.value(3).toString();
        line.eklenen = range.value(4).toLongLong();
        line.odenen = range.value(5).toLongLong();
        // An overflow in the balance or in either total drops the whole statement. No partial list
        // is returned.
        if (!move(balance, line.eklenen, line.odenen)
            || __builtin_add_overflow(result.totalAdded, line.eklenen, &result.totalAdded)
            || __builtin_add_overflow(result.totalPaid, line.odenen, &result.totalPaid)) {
            tooLarge(error);
            return std::nullopt;
        }
        line.balance = balance;
        result.lines.append(std::move(line));
    }
    // With no rows in the range, the closing balance equals carriedIn.
    result.closing = balance;
    return result;
}

} // namespace zelvora
