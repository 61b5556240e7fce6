// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/deletedwindow.h"
#include "tools/toolgrid.h"

#include "app/messagebox.h"
#include "data/database.h"
#include "data/numberformat.h"
#include "data/pagedlistmodel.h"
#include "widgets/lumbutton/lumbutton.h"
#include "widgets/lumbutton/lumbuttonlook.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <limits>

namespace zelvora {

namespace {

// Used as the window title, as the grid's accessible name and as the caption of every message box
// this window shows.
const QString kTitle = QStringLiteral("Silinen Kayıtlar");

// Text that does not parse in exactly this pattern, such as an empty value or one without seconds,
// is returned unchanged. A stored value in another form is then still shown, not left blank.
QString shownMoment(const QString& stored)
{
    const QDateTime moment = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return moment.isValid() ? moment.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : stored;
}

} // namespace

// The entries behind the grid, read a page at a time along the list's indexes: opening reads the count and the
// first screen only, and a page is read from the nearest page already read, or from the top or bottom.
class DeletedModel final : public PagedListModel<DeletedEntry>
{
public:
    // The enum order is the grid's column order. ColumnCount must stay last: it is passed to the
    // base as the column count and sizes the captions table in headerData.
    enum Column { Silen, Silinme, Musteri, Aciklama, Tutar, ColumnCount };

    // m_store is constructed from db, so page reads go through the model's own store over the same
    // database.
    explicit DeletedModel(const Database& db, QObject* parent)
        : PagedListModel(ColumnCount, DisplayReads::Wait, parent)
        , m_store(db)
    {
    }

    // Reads the list anew; false (and the engine's text) when it cannot, and the grid is then empty.
    bool reread(QString* error)
    {
        // The count is read before beginResetModel, so views hear of the reset only once the new
        // size is known. A failed read gives no value, and value_or(0) then resets to zero rows.
        const std::optional<qint64> count = m_store.entryCount(error);
        beginResetModel();
        // Qt row counts are int, so a larger count is clamped. A count of 3000000000, for example,
        // is shown as 2147483647 rows.
        resetPages(int(std::min<qint64>(count.value_or(0), std::numeric_limits<int>::max())));
        endResetModel();
        // Only the count decides success here; pages are read later, as rows are shown.
        return count.has_value();
    }

    // restoreSelected reads the entry to put back through this call, not through the display path
    // data() uses.
    std::optional<DeletedEntry> entryAt(int row) const { return rowAt(row); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Right alignment for the amount is given whether or not the row's page has been read.
        if (role == Qt::TextAlignmentRole && index.column() == Tutar)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // A row with no entry behind it gets empty cells.
        const std::optional<DeletedEntry> e = displayedRow(index.row());
        if (!e)
            return {};
        const bool customer = e->kind == DeletedEntry::Kind::Customer;
        switch (index.column()) {
        case Silen:
            return e->deletedBy.isEmpty() ? QStringLiteral("(bilinmiyor)") : e->deletedBy;
        case Silinme:
            return shownMoment(e->deletedAt);
        case Musteri:
            // With no customer name, only the customer code is shown; otherwise the cell reads
            // "code - name".
            return e->customerName.isEmpty() ? e->musKodu : e->musKodu + QStringLiteral(" - ") + e->customerName;
        case Aciklama:
            // A deleted customer is described by its movement count; a deleted movement shows its
            // own description.
            return customer ? QStringLiteral("Müşteri kaydı (%1 hareketiyle)").arg(e->movementCount) : e->aciklama;
        case Tutar:
            return numbers::totals(e->amount);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Vertical headers and roles other than display fall back to the plain table model's
        // answer.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const QString captions[ColumnCount]
            = {QStringLiteral("Silen"), QStringLiteral("Silinme"), QStringLiteral("Müşteri"),
               QStringLiteral("Açıklama"), QStringLiteral("Tutar")};
        // A section outside the five columns gets an empty caption.
        return section >= 0 && section < ColumnCount ? captions[section] : QVariant();
    }

private:
    QVector<DeletedEntry> readPage(int pageIndex, int size, QString* error) const override
    {
        // The page's first row in the whole list is computed in qint64, so pageIndex times
        // PageSize cannot overflow int on a long list.
        const qint64 start = qint64(pageIndex) * PageSize;
        // The window asked for is rows start to start + size, bounded by 0 and the current count.
        // nearestWindow picks where the read starts from.
        QVector<DeletedEntry> rows = m_store.entries(nearestWindow(pageIndex, 0, count(), start, start + size), error);
        // Any error text discards the whole page, so rows from a read that reported a failure are
        // never shown. With a null error pointer, the rows are returned as read.
        return error && !error->isEmpty() ? QVector<DeletedEntry>() : rows;
    }

    DeletedStore m_store;
};

// The model is parented to the dialog, which therefore deletes it. buildUi must run before reload,
// because reload uses the grid, the summary label and the restore button.
DeletedRecordsWindow::DeletedRecordsWindow(Database& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_model(new DeletedModel(db, this))
{
    setObjectName(QStringLiteral("silinenKayitlar"));
    setWindowTitle(kTitle);
    buildUi();
    reload();
    m_grid->setFocus(Qt::OtherFocusReason);
}

DeletedRecordsWindow::~DeletedRecordsWindow() = default;

void DeletedRecordsWindow::buildUi()
{
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summaryLabel"));

    m_grid = makeToolGrid(QStringLiteral("deletedGrid"), kTitle, m_model, this);
    // No width is set for Tutar: as the last section, it stretches to fill the rest of the grid.
    m_grid->setColumnWidth(DeletedModel::Silen, 110);
    m_grid->setColumnWidth(DeletedModel::Silinme, 130);
    m_grid->setColumnWidth(DeletedModel::Musteri, 220);
    m_grid->setColumnWidth(DeletedModel::Aciklama, 240);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The dialog filters the grid's keys so that Enter on the list restores the selected entry.
    m_grid->installEventFilter(this);

    m_restoreButton = makeButton(QStringLiteral("Geri Al"), QStringLiteral("undoDeleteButton"), this, {0, 34});
    m_closeButton = makeButton(QStringLiteral("Kapat"), QStringLiteral("closeButton"), this, {0, 34});
    auto* buttons = new QHBoxLayout;
    // Kapat sits at the left, and the stretch pushes Geri Al to the right edge.
    buttons->addWidget(m_closeButton);
    buttons->addStretch(1);
    buttons->addWidget(m_restoreButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    applyButtonLook(this, ButtonLook::Glass);
    resize(860, 520);

    // Tab runs from the grid to Geri Al to Kapat.
    setTabOrder(m_grid, m_restoreButton);
    setTabOrder(m_restoreButton, m_closeButton);
    connect(m_restoreButton, &LumButton::clicked, this, &DeletedRecordsWindow::restoreSelected);
    // Kapat rejects the dialog, the same as Esc.
    connect(m_closeButton, &LumButton::clicked, this, &QDialog::reject);
}

void DeletedRecordsWindow::reload()
{
    // The row is remembered before the reset clears the current index; no current row (-1) becomes
    // 0.
    const int row = std::max(0, m_grid->currentIndex().row());
    QString error;
    // After a failed reread the model has zero rows, so updateCommands disables Geri Al.
    if (!m_model->reread(&error)) {
        m_summary->setText(QStringLiteral("Silinen kayıtlar okunamadı."));
        MessageBox::ok(this, QStringLiteral("Silinen kayıtlar okunamadı.\n\n") + error, kTitle, MessageBox::Icon::Stop);
        updateCommands();
        return;
    }
    m_summary->setText(m_model->rowCount() == 0 ? QStringLiteral("Silinmiş kayıt yok.")
                                                : QStringLiteral("%1 silinmiş kayıt").arg(m_model->rowCount()));
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(std::min(row, m_model->rowCount() - 1), 0));
    updateCommands();
}

void DeletedRecordsWindow::updateCommands()
{
    // The button depends only on there being rows; restoreSelected itself does nothing when no
    // entry is current.
    m_restoreButton->setEnabled(m_model->rowCount() > 0);
}

bool DeletedRecordsWindow::restoreSelected()
{
    // An invalid current index, or a row with no readable entry, yields no entry, and the call
    // returns false without a message.
    const QModelIndex current = m_grid->currentIndex();
    const std::optional<DeletedEntry> shown
        = current.isValid() ? m_model->entryAt(current.row()) : std::optional<DeletedEntry>();
    if (!shown)
        return false;
    // The entry is copied out before any reload resets the model under it.
    const DeletedEntry entry = *shown;
    QString error;
    const DeletedStore store(m_db);
    const bool customer = entry.kind == DeletedEntry::Kind::Customer;
    // The entry's kind chooses which restore call runs on its id.
    if (!(customer ? store.restoreCustomer(entry.id, &error) : store.restoreMovement(entry.id, &error))) {
        MessageBox::ok(this, QStringLiteral("Kayıt geri alınamadı.\n\n") + error, kTitle,
                       MessageBox::Icon::Exclamation);
        // The list is read again even after a failure, so the grid matches what the database now
        // holds.
        reload();
        m_grid->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Reloading before the message means the grid and summary already reflect the restore while
    // the message is open.
    reload();
    MessageBox::ok(this,
                   customer ? QStringLiteral("%1 numaralı müşteri hareketleriyle geri alındı.").arg(entry.musKodu)
                            : QStringLiteral("Hareket %1 numaralı müşterinin hesabına geri alındı.").arg(entry.musKodu),
                   kTitle, MessageBox::Icon::Information);
    m_grid->setFocus(Qt::OtherFocusReason);
    return true;
}

bool DeletedRecordsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both Return and the keypad Enter restore. Both are consumed so the grid does not also
        // act on them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            restoreSelected();
            return true;
        }
    }
    // Every other event, and keys on other widgets, go to QDialog's filter.
    return QDialog::eventFilter(watched, event);
}

} // namespace zelvora
