// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/deletedstore.h"

#include "data/accountstore.h"
#include "data/customerrow.h"
#include "data/database.h"

#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace zelvora {

namespace {

const QString kMovementColumns
    = QStringLiteral("mus_kodu, Tarih, Saat, Aciklama, Miktar, Birim, KDV, Eklenen, Odenen, Kullanici, Kayit");

bool begun(const ScopedTransaction& transaction, QString* error)
{
    if (!transaction.isActive() && error)
        *error = QStringLiteral("İşlem başlatılamadı.");
    return transaction.isActive();
}

bool finish(ScopedTransaction& transaction, QString* error)
{
    if (transaction.commit())
        return true;
    if (error)
        *error = QStringLiteral("İşlem tamamlanamadı.");
    return false;
}

bool refuse(const QString& reason, QString* error)
{
    if (error)
        *error = reason;
    return false;
}

// The name of the customer now holding musKodu; nothing when none does or the read failed (then *error is set).
std::optional<QString> holderOf(const Database& db, const QString& musKodu, QString* error)
{
    QString readError;
    const QVariant name = db.scalar(
        QStringLiteral("SELECT MusteriFirma FROM musteriler WHERE mus_kodu = ? ORDER BY id LIMIT 1") + db.lockRowsSql(),
        {musKodu}, &readError);
    if (!readError.isEmpty() && error)
        *error = readError;
    return name.isValid() ? std::optional(name.toString()) : std::nullopt;
}

// Runs a restoring insert, naming a movement id taken meanwhile (another tool's insert) in Turkish.
bool restoreRows(const Database& db, const QString& sql, const QVariantList& values, QString* error)
{
    Statement query = db.prepare(sql);
    if (Database::runWith(query, values, error))
        return true;
    if (Database::isDuplicateKey(query) && error)
        *error = QStringLiteral("Hareketin eski sıra numarası başka bir harekette; kayıt geri alınamadı.\n\n")
            + Database::errorText(query);
    return false;
}

// The list's order: the moment of deletion (a missing one as the earliest), then the kept row's id, a customer (1)
// before a movement (0) on the same two. The key as the indexes hold it; on a server in byte order, as in a file.
QString momentKey(const Database& db)
{
    return db.isServer() ? QStringLiteral("(coalesce(Silinme, '') COLLATE \"C\")")
                         : QStringLiteral("coalesce(Silinme, '')");
}

// One of the two tables as a run of (tur, id, an) in list order (reversed: the other way), beyond the anchor when
// the window has one; each side reads its own index, so the pair merges without sorting the tables.
QString sideSql(const Database& db, int kind, const DeletedStore::Window& window, bool reversed, QVariantList* values)
{
    const QString key = momentKey(db);
    QString where = kind == 1 ? QString() : QStringLiteral("silinen_musteri IS NULL");
    if (window.from == ReadFrom::After || window.from == ReadFrom::Before) {
        const int anchorKind = window.anchor.kind == DeletedEntry::Kind::Customer ? 1 : 0;
        // Beyond (an, id, kind) in the reading direction; with the kind fixed per side, an equal (an, id) lies
        // beyond only when this side's kind sorts past the anchor's.
        const bool after = window.from == ReadFrom::After;
        const bool equalBeyond = after ? kind < anchorKind : kind > anchorKind;
        const QString towards = after ? QStringLiteral("<") : QStringLiteral(">");
        const QString condition = QStringLiteral("%1 %2= ? AND (%1 %2 ? OR id %2%3 ?)")
                                      .arg(key, towards, equalBeyond ? QStringLiteral("=") : QString());
        where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + condition;
        // A missing moment is keyed as the empty text; bound as a null it would match nothing.
        const QString moment = window.anchor.deletedAt.isNull() ? QStringLiteral("") : window.anchor.deletedAt;
        *values << moment << moment << window.anchor.id;
    }
    const QString direction = reversed ? QString() : QStringLiteral(" DESC");
    *values << window.skip + window.limit;
    return QStringLiteral("SELECT * FROM (SELECT %1 AS tur, id, %2 AS an FROM %3%4 ORDER BY %2%5, id%5 LIMIT ?) t%1")
        .arg(QString::number(kind), key,
             kind == 1 ? QStringLiteral("silinen_musteriler")
                 // A file holds no planner statistics: SQLite would take the index of kept movements for "IS NULL"
                 // and sort every movement deleted on its own.
                 : db.isServer() ? QStringLiteral("silinen_hareketler")
                                 : QStringLiteral("silinen_hareketler INDEXED BY silinen_hareketler_silinme"),
             where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, direction);
}

} // namespace

std::optional<qint64> DeletedStore::entryCount(QString* error) const
{
    const QVariant count
        = m_db.scalar(QStringLiteral("SELECT (SELECT count(*) FROM silinen_musteriler) + (SELECT "
                                     "count(*) FROM silinen_hareketler WHERE silinen_musteri IS NULL)"),
                      {}, error);
    return count.isValid() ? std::optional(count.toLongLong()) : std::nullopt;
}

QVector<DeletedEntry> DeletedStore::entries(const Window& window, QString* error) const
{
    const bool reversed = window.from == ReadFrom::Bottom || window.from == ReadFrom::Before;
    const QString direction = reversed ? QString() : QStringLiteral(" DESC");
    QVariantList values;
    const QString customers = sideSql(m_db, 1, window, reversed, &values);
    const QString movements = sideSql(m_db, 0, window, reversed, &values);
    values << window.limit << window.skip;
    // The run's ids first, then what is shown of each: a movement's customer by its present name, or one deleted
    // since by the name it was deleted under; a customer with the count and sum of the movements kept with it (a
    // sum over bigint comes as text on a server).
    Statement q = m_db.prepare(
        QStringLiteral(
            "SELECT p.tur, p.id, coalesce(s.Silen, h.Silen), coalesce(s.Silinme, h.Silinme), coalesce(s.mus_kodu, "
            "h.mus_kodu), CASE WHEN p.tur = 1 THEN s.MusteriFirma ELSE coalesce((SELECT m.MusteriFirma FROM "
            "musteriler m WHERE m.mus_kodu = h.mus_kodu ORDER BY m.id LIMIT 1), (SELECT d.MusteriFirma FROM "
            "silinen_musteriler d WHERE d.mus_kodu = h.mus_kodu ORDER BY d.id DESC LIMIT 1)) END, h.Aciklama, "
            "coalesce(h.Eklenen, 0), coalesce(h.Odenen, 0), CASE WHEN p.tur = 1 THEN (SELECT count(*) FROM "
            "silinen_hareketler x WHERE x.silinen_musteri = p.id) END, CASE WHEN p.tur = 1 THEN (SELECT "
            "coalesce(sum(x.Eklenen), 0) - coalesce(sum(x.Odenen), 0) FROM silinen_hareketler x WHERE "
            "x.silinen_musteri = p.id) END FROM (%1 UNION ALL %2 ORDER BY an%3, id%3, tur%3 LIMIT ? OFFSET ?) p "
            "LEFT JOIN silinen_musteriler s ON p.tur = 1 AND s.id = p.id LEFT JOIN silinen_hareketler h ON p.tur = 0 "
            "AND h.id = p.id ORDER BY p.an%3, p.id%3, p.tur%3")
            .arg(customers, movements, direction));
    QVector<DeletedEntry> result;
    if (!Database::runWith(q, values, error))
        return result;
    while (q.next()) {
        DeletedEntry e;
        e.kind = q.value(0).toInt() == 1 ? DeletedEntry::Kind::Customer : DeletedEntry::Kind::Movement;
        e.id = q.value(1).toLongLong();
        e.deletedBy = q.value(2).toString();
        e.deletedAt = q.value(3).toString();
        e.musKodu = q.value(4).toString();
        e.customerName = q.value(5).toString();
        if (e.kind == DeletedEntry::Kind::Customer) {
            e.movementCount = q.value(9).toLongLong();
            e.amount = q.value(10).toLongLong();
        } else {
            e.aciklama = q.value(6).toString();
            e.amount = Database::wholeNumber(q.value(7)).value_or(0) - Database::wholeNumber(q.value(8)).value_or(0);
        }
        result.append(e);
    }
    if (reversed)
        std::reverse(result.begin(), result.end());
    return result;
}

std::optional<QVector<DeletedEntry>> DeletedStore::entries(QString* error) const
{
    QString readError;
    QVector<DeletedEntry> all = entries(Window {ReadFrom::Top, {}, 0, std::numeric_limits<qint32>::max()}, &readError);
    if (readError.isEmpty())
        return all;
    if (error)
        *error = readError;
    return std::nullopt;
}

bool DeletedStore::restoreMovement(qint64 deletedId, QString* error) const
{
    ScopedTransaction transaction(m_db);
    if (!begun(transaction, error))
        return false;
    QString readError;
    const QVariant musKodu = m_db.scalar(
        QStringLiteral("SELECT mus_kodu FROM silinen_hareketler WHERE id = ? AND silinen_musteri IS NULL"), {deletedId},
        &readError);
    if (!musKodu.isValid())
        return refuse(readError.isEmpty()
                          ? QStringLiteral("Bu kayıt silinenler arasında artık yok; başka bir kasada geri alınmış "
                                           "olabilir.")
                          : readError,
                      error);
    // The customer's row is locked (server) so that its balance is settled over every movement.
    if (!holderOf(m_db, musKodu.toString(), &readError))
        return refuse(readError.isEmpty()
                          ? QStringLiteral("Bu hareketin müşterisi (%1 numaralı) artık yok. Önce müşteriyi "
                                           "\"Silinen Kayıtlar\" içinden geri alın, sonra hareketi.")
                                .arg(musKodu.toString())
                          : readError,
                      error);
    if (!restoreRows(m_db,
                     QStringLiteral("INSERT INTO veresiye (id, %1) SELECT hareket_id, %1 FROM silinen_hareketler "
                                    "WHERE id = ?")
                         .arg(kMovementColumns),
                     {deletedId}, error)
        || !m_db.exec(QStringLiteral("DELETE FROM silinen_hareketler WHERE id = ?"), {deletedId}, error)
        || !AccountStore(m_db).settleAccount(musKodu.toString(), error))
        return false;
    return finish(transaction, error);
}

bool DeletedStore::restoreCustomer(qint64 deletedId, QString* error) const
{
    ScopedTransaction transaction(m_db);
    if (!begun(transaction, error))
        return false;
    Statement kept = m_db.prepare(QStringLiteral("SELECT mus_kodu, MusteriFirma FROM silinen_musteriler WHERE id = ?"));
    if (!Database::runWith(kept, {deletedId}, error))
        return false;
    if (!kept.next())
        return refuse(QStringLiteral("Bu kayıt silinenler arasında artık yok; başka bir kasada geri alınmış olabilir."),
                      error);
    const QString musKodu = kept.value(0).toString();
    const QString name = kept.value(1).toString();
    kept.finish();
    const QString takenText = QStringLiteral("%1 numarası bu arada başka bir müşteriye verilmiş (%2). Silinen müşteri "
                                             "geri alınamaz; önce o müşterinin numarasını değiştirin ya da onu silin.");
    QString readError;
    if (const std::optional<QString> holder = holderOf(m_db, musKodu, &readError))
        return refuse(takenText.arg(musKodu, *holder), error);
    if (!readError.isEmpty())
        return refuse(readError, error);
    // A fresh id for the row (no one refers to it); the keys are computed here, as every store writes them.
    Statement insert = m_db.prepare(QStringLiteral(
        "INSERT INTO musteriler (mus_kodu, MusteriFirma, Turu, Telefon1, Telefon2, Sehir, Adres, vd, vdn, Bakiye, "
        "Sonislem, Gun, KrediLimiti, sira_anahtari, arama_anahtari) SELECT mus_kodu, coalesce(MusteriFirma, ''), "
        "coalesce(Turu, ''), coalesce(Telefon1, ' '), coalesce(Telefon2, ' '), coalesce(Sehir, ' '), "
        "coalesce(Adres, ' '), coalesce(vd, ' '), coalesce(vdn, ' '), Bakiye, Sonislem, Gun, KrediLimiti, "
        "CAST(? AS TEXT), CAST(? AS TEXT) FROM silinen_musteriler WHERE id = ?"));
    if (!Database::runWith(insert, {customerrow::sortKeyOf(name), customerrow::searchKeyOf(name), deletedId}, error))
        return Database::isDuplicateKey(insert)
            ? refuse(takenText.arg(musKodu, QStringLiteral("başka bir kasada")), error)
            : false;
    if (!restoreRows(m_db,
                     QStringLiteral("INSERT INTO veresiye (id, %1) SELECT hareket_id, %1 FROM silinen_hareketler "
                                    "WHERE silinen_musteri = ? ORDER BY id")
                         .arg(kMovementColumns),
                     {deletedId}, error)
        || !m_db.exec(QStringLiteral("DELETE FROM silinen_hareketler WHERE silinen_musteri = ?"), {deletedId}, error)
        || !m_db.exec(QStringLiteral("DELETE FROM silinen_musteriler WHERE id = ?"), {deletedId}, error)
        || !AccountStore(m_db).settleAccount(musKodu, error))
        return false;
    return finish(transaction, error);
}

std::optional<DeletedStore::Counts> DeletedStore::counts(QString* error) const
{
    Statement q = m_db.prepare(
        QStringLiteral("SELECT (SELECT count(*) FROM silinen_musteriler), (SELECT count(*) FROM silinen_hareketler)"));
    if (!Database::runWith(q, {}, error) || !q.next())
        return std::nullopt;
    return Counts {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

} // namespace zelvora
