// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/grid/griddelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace zelvora {

namespace {

// The colour group the style paints a cell's text in.
QPalette::ColorGroup colorGroupOf(const QStyleOptionViewItem& option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (option.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

} // namespace

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The option is copied so that initStyleOption can fill in this index's text, font, features
    // and alignment without touching the caller's option, which the fallback paths below pass on
    // unchanged.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    constexpr auto otherFeatures = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    // Check boxes, decorations and text with line breaks are left to the base delegate, because
    // this path only lays out a single plain line of text.
    if ((cell.features & otherFeatures) || cell.text.contains(QChar::LineFeed)
        || cell.text.contains(QChar::LineSeparator)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The text keeps off the cell edges by the style's focus-frame margin plus one pixel, taken
    // from both the left and the right side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = cell.rect.adjusted(margin, 0, -margin, 0);
    // Empty text gets no cached layout; a null pointer then means only the background and the
    // focus frame are painted.
    const QStaticText* laid = cell.text.isEmpty() ? nullptr : &laidOut(cell.text, cell.font);
    // Text fits when there is none or its laid-out width is within the inner area; for example,
    // 120 px of text in a 100 px cell does not fit.
    const bool fits = !laid || laid->size().width() <= area.width();
    // A text too long for a cell that wraps is broken into lines as the style breaks it.
    if (!fits && (cell.features & QStyleOptionViewItem::WrapText)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The text is kept here for eliding and for working out the focus rectangle, and is cleared
    // from the option so that the panel primitive receives the cell without it.
    const QString text = cell.text;
    cell.text.clear();

    // The save and the restore at the end undo the pen, font and clip set below, so later painting
    // with the same painter is unaffected.
    painter->save();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
    if (laid) {
        const QPalette::ColorRole role
            = (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        // Selected cells use the highlighted-text role; the group follows the enabled and active
        // state as the style's own text painting does.
        painter->setPen(cell.palette.color(colorGroupOf(cell), role));
        painter->setFont(cell.font);
        if (fits) {
            // alignedRect honours the layout direction, so a right-to-left view places the cached
            // text from the right.
            const QRect placed
                = QStyle::alignedRect(cell.direction, cell.displayAlignment, laid->size().toSize(), area);
            painter->drawStaticText(placed.topLeft(), *laid);
        } else {
            // The elided text is drawn uncached and clipped to the inner area, so no glyph runs
            // into the neighbouring cell.
            painter->setClipRect(area, Qt::IntersectClip);
            painter->drawText(area, int(cell.displayAlignment) | Qt::TextSingleLine,
                              cell.fontMetrics.elidedText(text, cell.textElideMode, area.width()));
        }
    }
    if (cell.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the base QStyleOption part (state, rect, palette, direction and so on) is copied
        // into the focus option.
        focus.QStyleOption::operator=(cell);
        // The text is put back so that the focus rectangle is worked out for the cell as it is
        // with its text.
        cell.text = text;
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &cell, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        // Unlike colorGroupOf, this choice never uses the Inactive group: it is Normal unless the
        // cell is disabled.
        const QPalette::ColorGroup group = (cell.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor
            = cell.palette.color(group, (cell.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

// Layouts are keyed by the text alone, so a hit also needs the same font. The returned reference
// points into m_laid and holds only until the next call that inserts into it or clears it.
const QStaticText& GridDelegate::laidOut(const QString& text, const QFont& font) const
{
    auto found = m_laid.find(text);
    if (found != m_laid.end() && found->font == font)
        return found->text;
    // The store is emptied only for a text that is not already in it, once it is full: at 4096
    // entries the next new text clears everything and leaves one entry. A known text in another
    // font replaces its own entry instead.
    if (found == m_laid.end() && m_laid.size() >= KeptTexts)
        m_laid.clear();
    QStaticText laid(text);
    // Plain format makes markup-like characters draw literally; preparing with the font and an
    // identity transform does the layout now, so later draws reuse it.
    laid.setTextFormat(Qt::PlainText);
    laid.prepare(QTransform(), font);
    return m_laid.insert(text, Laid {font, laid})->text;
}

} // namespace zelvora
