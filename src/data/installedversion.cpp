// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/installedversion.h"

#include "data/database.h"

#include <QSqlQuery>

namespace zelvora {

// Reads the first row's surum; a failed query returns nothing and puts the engine's text in
// *error.
std::optional<QString> installedVersion(const Database& db, QString* error)
{
    Statement query = db.prepare(QStringLiteral("SELECT surum FROM surum"));
    if (!Database::run(query)) {
        if (error)
            *error = Database::errorText(query);
        return std::nullopt;
    }
    // An empty table gives an empty string, not nothing, so a missing row differs from a failed
    // read.
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace zelvora
