// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/grid/griddelegate.h"

#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace zelvora;

namespace {

// Where a cell's text (or frame) lies and its strongest colour: the pixels that stand out from the cell's
// commonest colour.
struct Ink
{
    QRect box;
    QRgb strongest = 0;
};

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

Ink inkOf(const QImage& image, const QRect& cell)
{
    QHash<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), background = it.key();
    Ink ink;
    int farthest = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int d = distance(pixel, background);
            if (d > 120)
                ink.box |= QRect(x, y, 1, 1);
            if (d > farthest)
                farthest = d, ink.strongest = pixel;
        }
    return ink;
}

// A grid like the program's: alternate rows, a right-aligned amount, a bold total, a name longer than its
// column, one row selected with the keyboard's current cell on it.
class GridDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_model.setColumnCount(3);
        const QStringList rows[] = {
            {QStringLiteral("Ali Şahin"), QStringLiteral("12.345,67"), QStringLiteral("Alıcı")},
            {QStringLiteral("Ümit Çağlar Öztürk Yıldırımoğulları Ltd. Şti."), QStringLiteral("(1.000,00)"), QString()},
            {QStringLiteral("İğdır Gıda"), QStringLiteral("0,00"), QStringLiteral("Satıcı")},
            {QStringLiteral("TOPLAM"), QStringLiteral("9.999.999,99"), QStringLiteral("x")},
        };
        for (const QStringList& row : rows) {
            QList<QStandardItem*> items;
            for (const QString& text : row)
                items << new QStandardItem(text);
            items.at(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_model.appendRow(items);
        }
        QFont bold;
        bold.setBold(true);
        for (int column = 0; column < 3; ++column)
            m_model.item(3, column)->setFont(bold);

        m_view.setModel(&m_model);
        m_view.setAlternatingRowColors(true);
        m_view.setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view.verticalHeader()->setVisible(false);
        m_view.setColumnWidth(0, 150);
        m_view.setColumnWidth(1, 110);
        m_view.resize(420, 160);
        m_view.show();
        m_view.activateWindow();
        m_view.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_view));
        m_view.setCurrentIndex(m_model.index(2, 1));
    }

    // Every cell's ink as drawn by delegate.
    QVector<Ink> paintedWith(QAbstractItemDelegate* delegate)
    {
        m_view.setItemDelegate(delegate);
        const QImage image = m_view.viewport()->grab().toImage();
        QVector<Ink> inks;
        for (int row = 0; row < m_model.rowCount(); ++row)
            for (int column = 0; column < m_model.columnCount(); ++column)
                inks << inkOf(image, m_view.visualRect(m_model.index(row, column)).adjusted(0, 0, -1, -1));
        return inks;
    }

    void expectSameAsTheStyle(GridDelegate& grid)
    {
        QStyledItemDelegate style;
        const QVector<Ink> expected = paintedWith(&style);
        const QVector<Ink> painted = paintedWith(&grid);
        ASSERT_EQ(painted.size(), expected.size());
        for (int i = 0; i < painted.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "row " << i / 3 << ", column " << i % 3);
            const QRect& a = painted.at(i).box;
            const QRect& b = expected.at(i).box;
            EXPECT_EQ(a.isNull(), b.isNull());
            EXPECT_LE(std::abs(a.left() - b.left()), 1);
            EXPECT_LE(std::abs(a.right() - b.right()), 1);
            EXPECT_LE(std::abs(a.top() - b.top()), 1);
            EXPECT_LE(std::abs(a.bottom() - b.bottom()), 1);
            EXPECT_LE(distance(painted.at(i).strongest, expected.at(i).strongest), 40);
        }
    }

    QStandardItemModel m_model;
    QTableView m_view;
};

} // namespace

// Each cell's text stands where the style puts it, in its colour (selected, bold, right-aligned, too long for
// its cell: wrapped or cut with an ellipsis) and the current cell has its focus frame.
TEST_F(GridDelegateTest, PaintsEveryCellAsTheStyleDoes)
{
    m_view.selectRow(0);
    m_view.setCurrentIndex(m_model.index(0, 1));
    GridDelegate grid;
    expectSameAsTheStyle(grid);
    // A second paint draws from the texts it laid out the first time.
    expectSameAsTheStyle(grid);
    // Without wrapping the long name is cut on its one line.
    m_view.setWordWrap(false);
    expectSameAsTheStyle(grid);
}

// A cell whose text changed shows the new text, also when the old one was laid out before; a store that
// filled up starts again and still paints right.
TEST_F(GridDelegateTest, ChangedTextsAndAFullStoreArePaintedAsTheyAreNow)
{
    GridDelegate grid;
    expectSameAsTheStyle(grid);
    m_model.item(0, 0)->setText(QStringLiteral("Veli"));
    m_model.item(1, 1)->setText(QStringLiteral("5,00"));
    QFont bold;
    bold.setBold(true);
    m_model.item(2, 0)->setFont(bold);
    expectSameAsTheStyle(grid);

    for (int i = 0; i < GridDelegate::KeptTexts; ++i)
        m_model.item(0, 2)->setText(QString::number(i)), m_view.viewport()->grab();
    expectSameAsTheStyle(grid);
}
