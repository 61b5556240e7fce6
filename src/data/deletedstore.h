// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/rowwindow.h"

#include <QString>
#include <QVector>
#include <optional>

namespace zelvora {

class Database;

// One entry of "Silinen Kayıtlar": a deleted customer (with the movements deleted with it) or a movement deleted
// on its own.
struct DeletedEntry
{
    enum class Kind { Customer, Movement };
    Kind kind = Kind::Movement;
    qint64 id = 0; // the row of silinen_musteriler or silinen_hareketler
    QString deletedBy; // empty when nobody was signed in
    QString deletedAt; // "YYYY-MM-DD HH:MM:SS"
    QString musKodu;
    QString customerName; // the customer's name as it is now, or as it was deleted
    QString aciklama; // a movement's description
    qint64 amount = 0; // kuruş: Eklenen minus Odenen of the movement, or of the customer's kept movements
    qint64 movementCount = 0; // a customer's movements deleted with it
};

// The deleted rows kept in silinen_musteriler and silinen_hareketler, and putting them back.
class DeletedStore final
{
public:
    explicit DeletedStore(const Database& db)
        : m_db(db)
    {
    }

    // The list: every deleted customer and every movement deleted on its own, newest first (by the moment of
    // deletion, then the later kept row; a customer before a movement kept under the same id and moment).
    // How many entries it has; nothing when the read fails.
    std::optional<qint64> entryCount(QString* error = nullptr) const;
    // A run of the list read along its indexes, so a page costs the same wherever it lies.
    using Window = RowWindow<DeletedEntry>;
    QVector<DeletedEntry> entries(const Window& window, QString* error = nullptr) const;
    // The whole list at once; nothing when a read fails. For small lists (and tests).
    std::optional<QVector<DeletedEntry>> entries(QString* error = nullptr) const;

    // Puts a movement deleted on its own back into its customer's account, under its old id (so in its old place),
    // and settles the account (balance, day count), in one transaction. Refused with a Turkish *error when its
    // customer no longer exists.
    bool restoreMovement(qint64 deletedId, QString* error = nullptr) const;
    // Puts a deleted customer back with the movements deleted with it and settles its account, in one
    // transaction. Refused with a Turkish *error when its number was given to another customer meanwhile.
    bool restoreCustomer(qint64 deletedId, QString* error = nullptr) const;

    // How many deleted customers and movements (those deleted with a customer included) are kept.
    struct Counts
    {
        qint64 customers = 0;
        qint64 movements = 0;
    };
    std::optional<Counts> counts(QString* error = nullptr) const;

private:
    const Database& m_db;
};

} // namespace zelvora
