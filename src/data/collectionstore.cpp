// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/collectionstore.h"

#include "data/database.h"
#include "data/dateformat.h"

#include <QSqlQuery>
#include <algorithm>

namespace zelvora {

namespace {

// The customer's columns, and whether it has a dated payment (then the wait counts from the last one).
const QString kColumns = QStringLiteral(
    "m.mus_kodu, m.MusteriFirma, m.Telefon1, m.Telefon2, m.Bakiye, m.BeklemeTarihi, m.KrediLimiti, "
    "CASE WHEN (SELECT max(v.Tarih) FROM veresiye v WHERE v.mus_kodu = m.mus_kodu AND v.Odenen > 0) IS NOT NULL "
    "THEN 1 ELSE 0 END");

// d0 when it is a real YYYY-MM-DD date, else null.
QString validDateSql(Engine engine, const QString& d0)
{
    // On PostgreSQL the text is kept only when zv_gun_no returns a non-null value for it;
    // otherwise the CASE has no ELSE and yields null.
    if (engine == Engine::PostgreSQL)
        return QStringLiteral("CASE WHEN zv_gun_no(%1) IS NOT NULL THEN %1 END").arg(d0);
    // On SQLite the text is kept only when date() gives back exactly the same text, so anything
    // date() rejects or rewrites becomes null.
    return QStringLiteral("CASE WHEN date(%1) = %1 THEN %1 END").arg(d0);
}

// Reads columns by position in kColumns order: 0 to 6 are the customer fields, and 7 is the
// has-payment flag.
CollectionRow readRow(const Statement& q, const QDate& today)
{
    CollectionRow row;
    row.musKodu = q.value(0).toString();
    row.musteriFirma = q.value(1).toString();
    row.telefon1 = q.value(2).toString().trimmed();
    row.telefon2 = q.value(3).toString().trimmed();
    row.bakiye = q.value(4).toLongLong();
    row.since = q.value(5).toString();
    // A null KrediLimiti leaves krediLimiti empty, which overLimit() reads as no limit.
    if (!q.value(6).isNull())
        row.krediLimiti = q.value(6).toLongLong();
    // days and lastPayment are filled only when since reads as a date, so an empty or unreadable
    // BeklemeTarihi leaves both empty.
    if (const std::optional<QDate> date = dates::readDate(row.since)) {
        row.days = -dates::dayCount(*date, today);
        // Flag 1 means a movement with Odenen > 0 exists, so BeklemeTarihi holds that payment's
        // date and doubles as lastPayment.
        if (q.value(7).toInt() == 1)
            row.lastPayment = row.since;
    }
    return row;
}

// The rows of part kept by the filter; values to bind appended to *values.
QString partWhere(CollectionStore::Part part, const CollectionStore::Filter& filter, QVariantList* values)
{
    // "Bakiye > 0" as it stands, so that the partial index is used.
    if (part == CollectionStore::Part::Undated)
        return QStringLiteral("m.Bakiye > 0 AND m.BeklemeTarihi IS NULL");
    // No cutoff is applied, so dated rows whose date lies after today stay in the list.
    if (filter.minDays <= 0)
        return QStringLiteral("m.Bakiye > 0 AND m.BeklemeTarihi IS NOT NULL");
    // The cutoff is today minus minDays as ISO text. ISO dates sort as text in date order, so `<=
    // ?` keeps waits of at least minDays.
    values->append(dates::isoDate(filter.today.addDays(-filter.minDays)));
    return QStringLiteral("m.Bakiye > 0 AND m.BeklemeTarihi IS NOT NULL AND m.BeklemeTarihi <= ?");
}

// The rows of a part that come after (or before) row in list order. The leading range keeps the read on the
// index; the rest settles the ties.
QString beyond(CollectionStore::Part part, const CollectionRow& row, bool after, QVariantList* values)
{
    // `later` is used on the ascending order columns and `less` on the descending balance; Before
    // swaps both so the same text selects the rows ahead of the anchor.
    const QString later = after ? QStringLiteral(">") : QStringLiteral("<");
    const QString less = after ? QStringLiteral("<") : QStringLiteral(">");
    // Codes order by length before text, so "9" sorts before "10"; the anchor's length is bound as
    // its own value.
    const qint64 length = row.musKodu.size();
    if (part == CollectionStore::Part::Undated) {
        *values << row.bakiye << row.bakiye << length << length << row.musKodu;
        // For After this reads: balance no higher than the anchor's, and then either a lower
        // balance or, at an equal balance, a later code.
        return QStringLiteral("m.Bakiye %1= ? AND (m.Bakiye %1 ? OR length(m.mus_kodu) %2 ? OR "
                              "(length(m.mus_kodu) = ? AND m.mus_kodu %2 ?))")
            .arg(less, later);
    }
    *values << row.since << row.since << row.bakiye << row.bakiye << length << length << row.musKodu;
    // Seven values in placeholder order: date twice, balance twice, length twice, code. The
    // leading date range keeps the read on the BeklemeTarihi index.
    return QStringLiteral("m.BeklemeTarihi %2= ? AND (m.BeklemeTarihi %2 ? OR m.Bakiye %1 ? OR (m.Bakiye = ? AND "
                          "(length(m.mus_kodu) %2 ? OR (length(m.mus_kodu) = ? AND m.mus_kodu %2 ?))))")
        .arg(less, later);
}

// List order is oldest date first, then larger balance, then shorter and smaller code. `reversed`
// flips every column so a read can start from the far end.
QString orderOf(CollectionStore::Part part, bool reversed)
{
    const QString asc = reversed ? QStringLiteral(" DESC") : QString();
    const QString desc = reversed ? QString() : QStringLiteral(" DESC");
    const QString rest = QStringLiteral("m.Bakiye%2, length(m.mus_kodu)%1, m.mus_kodu%1").arg(asc, desc);
    return part == CollectionStore::Part::Dated ? QStringLiteral("m.BeklemeTarihi%1, ").arg(asc) + rest : rest;
}

} // namespace

std::optional<CollectionStore::Summary> CollectionStore::summary(const Filter& filter, QString* error) const
{
    QString where = QStringLiteral("m.Bakiye > 0");
    QVariantList values;
    // Undated customers pass the cutoff through IS NULL, so they stay counted whatever minDays is.
    if (filter.minDays > 0) {
        where += QStringLiteral(" AND (m.BeklemeTarihi IS NULL OR m.BeklemeTarihi <= ?)");
        values << dates::isoDate(filter.today.addDays(-filter.minDays));
    }
    // SQLite stops a sum that leaves 64 bits; the server's sum is exact: the total is then unknown.
    for (const QString& sum : {QStringLiteral("sum(m.Bakiye)"), QStringLiteral("NULL")}) {
        QString failure;
        Statement q = m_db.prepare(
            QStringLiteral("SELECT count(*), count(m.BeklemeTarihi), %1 FROM musteriler m WHERE %2").arg(sum, where));
        if (Database::runWith(q, values, &failure) && q.next()) {
            Summary s;
            s.count = q.value(0).toLongLong();
            s.dated = q.value(1).toLongLong();
            bool fits = false;
            // The sum is read as text; a server sum beyond 64 bits does not parse, leaves `fits`
            // false, and leaves total empty.
            const qint64 total = q.value(2).toString().toLongLong(&fits);
            if (fits)
                s.total = total;
            else if (q.value(2).isNull() && s.count == 0)
                s.total = 0;
            return s;
        }
        if (error)
            *error = failure;
    }
    return std::nullopt;
}

QVector<CollectionRow> CollectionStore::rows(const Filter& filter, const Window& window, QString* error) const
{
    using From = Window::From;
    QVariantList values;
    QString where = partWhere(window.part, filter, &values);
    if (window.from == From::After || window.from == From::Before)
        where += QStringLiteral(" AND ") + beyond(window.part, window.anchor, window.from == From::After, &values);
    const bool reversed = window.from == From::Bottom || window.from == From::Before;
    Statement q = m_db.prepare(QStringLiteral("SELECT %1 FROM musteriler m WHERE %2 ORDER BY %3 LIMIT ? OFFSET ?")
                                   .arg(kColumns, where, orderOf(window.part, reversed)));
    // LIMIT and OFFSET come last in the SQL, so their values follow all the WHERE values.
    values << window.limit << window.skip;
    QVector<CollectionRow> result;
    if (!Database::runWith(q, values, error))
        return result;
    while (q.next())
        result.append(readRow(q, filter.today));
    // A backward read arrives in reversed order; flipping it hands rows back in list order.
    if (reversed)
        std::reverse(result.begin(), result.end());
    return result;
}

bool CollectionStore::forEach(const Filter& filter, const std::function<bool(const CollectionRow&)>& each,
                              QString* error) const
{
    // Dated rows are read before undated ones, matching list order.
    for (const Part part : {Part::Dated, Part::Undated}) {
        QVariantList values;
        Statement q = m_db.prepare(QStringLiteral("SELECT %1 FROM musteriler m WHERE %2 ORDER BY %3")
                                       .arg(kColumns, partWhere(part, filter, &values), orderOf(part, false)));
        if (!Database::runWith(q, values, error))
            return false;
        while (q.next()) {
            // A false from `each` ends the walk early but still counts as success.
            if (!each(readRow(q, filter.today)))
                return true;
        }
    }
    return true;
}

std::optional<QVector<CollectionRow>> CollectionStore::rows(const QDate& today, qint64 minDays, QString* error) const
{
    QVector<CollectionRow> result;
    if (!forEach(
            {today, minDays}, [&result](const CollectionRow& row) { return result.append(row), true; }, error))
        return std::nullopt;
    return result;
}

qint64 CollectionStore::rowOf(const Filter& filter, const QString& musKodu, QString* error) const
{
    Statement q = m_db.prepare(
        QStringLiteral("SELECT %1 FROM musteriler m WHERE m.mus_kodu = ? AND m.Bakiye > 0").arg(kColumns));
    // An unknown code or a balance of 0 or less means the customer is not on the list.
    if (!Database::runWith(q, {musKodu}, error) || !q.next())
        return -1;
    const CollectionRow row = readRow(q, filter.today);
    // A null BeklemeTarihi reads as an empty `since`, which places the customer in the undated
    // part.
    const Part part = row.since.isEmpty() ? Part::Undated : Part::Dated;
    // A dated customer newer than the cutoff is filtered out of the list, as in partWhere.
    if (part == Part::Dated && filter.minDays > 0 && row.since > dates::isoDate(filter.today.addDays(-filter.minDays)))
        return -1;
    QVariantList values;
    QString where = partWhere(part, filter, &values);
    where += QStringLiteral(" AND ") + beyond(part, row, false, &values);
    const QVariant before
        = m_db.scalar(QStringLiteral("SELECT count(*) FROM musteriler m WHERE %1").arg(where), values, error);
    if (!before.isValid())
        return -1;
    qint64 place = before.toLongLong();
    // Undated rows follow every dated row. With 40 dated rows, the third undated customer is at 2
    // + 40 = 42.
    if (part == Part::Undated) {
        const std::optional<Summary> s = summary(filter, error);
        if (!s)
            return -1;
        place += s->dated;
    }
    return place;
}

QString CollectionStore::waitDateSql(Engine engine)
{
    // The date is the latest paying movement, or else the earliest movement, cut to its first ten
    // characters; the customer code is bound twice here.
    return QStringLiteral("(SELECT %1 FROM (SELECT substr(coalesce((SELECT max(Tarih) FROM veresiye WHERE mus_kodu = ? "
                          "AND Odenen > 0), (SELECT min(Tarih) FROM veresiye WHERE mus_kodu = ?)), 1, 10) AS d0) x)")
        .arg(validDateSql(engine, QStringLiteral("d0")));
}

QString CollectionStore::refreshOneSql(Engine engine)
{
    // Three values are bound: the code twice for the subqueries, then once for the WHERE.
    return QStringLiteral("UPDATE musteriler SET BeklemeTarihi = %1 WHERE mus_kodu = ?").arg(waitDateSql(engine));
}

QString CollectionStore::datesFromMovementsSql(Engine engine)
{
    // The CASE leaves non-paying movements null, so max() sees only payments; customers without
    // any movements are absent from this table.
    return QStringLiteral("SELECT mus_kodu, %1 AS d FROM (SELECT mus_kodu, substr(coalesce(max(CASE WHEN Odenen > 0 "
                          "THEN Tarih END), min(Tarih)), 1, 10) AS d0 FROM veresiye GROUP BY mus_kodu) g")
        .arg(validDateSql(engine, QStringLiteral("d0")));
}

QStringList CollectionStore::refreshAllSql(Engine engine)
{
    // IS DISTINCT FROM compares nulls too, so only rows that really change are written.
    return {QStringLiteral("UPDATE musteriler SET BeklemeTarihi = s.d FROM (%1) s "
                           "WHERE s.mus_kodu = musteriler.mus_kodu AND musteriler.BeklemeTarihi IS DISTINCT FROM s.d")
                .arg(datesFromMovementsSql(engine)),
            QStringLiteral("UPDATE musteriler SET BeklemeTarihi = NULL WHERE BeklemeTarihi IS NOT NULL AND "
                           "NOT EXISTS (SELECT 1 FROM veresiye v WHERE v.mus_kodu = musteriler.mus_kodu)")};
}

qint64 CollectionStore::refreshAll(QString* error) const
{
    qint64 changed = 0;
    for (const QString& statement : refreshAllSql(m_db.engine())) {
        const qint64 n = m_db.execCount(statement, {}, error);
        // The first failing statement stops the run with -1.
        if (n < 0)
            return -1;
        changed += n;
    }
    return changed;
}

} // namespace zelvora
