// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/toolgrid.h"

#include "widgets/grid/griddelegate.h"

#include <QHeaderView>
#include <QTableView>

namespace zelvora {

// Builds a read-only grid that selects one whole row. The parent owns the grid, and the grid owns
// its delegate. setModel does not take ownership of the model.
QTableView* makeToolGrid(const QString& objectName, const QString& accessibleName, QAbstractItemModel* model,
                         QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setAccessibleName(accessibleName);
    grid->setModel(model);
    grid->setItemDelegate(new GridDelegate(grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    // With this off, Tab leaves the grid instead of moving between cells, so the caller's
    // setTabOrder chain works.
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(22);
    return grid;
}

} // namespace zelvora
